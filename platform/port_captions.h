// The COM port names the system lists and the device captions beside them (the stand-in
// for the serial-port name list and the Plug and Play "Caption" query).  A name is an entry
// "COMn" of the ports folder that leads to a device; its caption is "<description> (COMn)".
// The description of a USB-serial adapter comes from the kernel's view of the device the
// entry leads to (a CH340, driver ch341, reads "USB-SERIAL CH340" as Windows names it); an
// emulated port declares its own in the file "COMn.description" beside the entry.  A port
// without a description has no caption.  Safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// "COM1", "COM2", ... for the entries of the ports folder that lead to a device, in
// rising number order; empty when there is no ports folder.
std::vector<std::string> serialPortNames();

// "<description> (COMn)" for every listed port that has a description, in the same order.
std::vector<std::string> serialPortCaptions();

// The description of the port behind the entry `name` of the ports folder, or nothing.
std::optional<std::string> serialPortDescription(std::string_view name);

// The file that declares the description of an emulated port `entry` ("COMn.description").
std::filesystem::path declaredDescriptionFile(const std::filesystem::path& entry);

// The description a USB-serial adapter's kernel device gives: `deviceDir` is the tty's
// "device" folder in sysfs.  The driver's Windows name where it has one, else the USB
// device's product string.
std::optional<std::string> usbSerialDescription(const std::filesystem::path& deviceDir);

} // namespace sky
