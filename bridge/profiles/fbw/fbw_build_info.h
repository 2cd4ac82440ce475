// The FlyByWire build check: which FlyByWire A32NX and Headwind A330-900 builds are installed in
// the saved Community folders, read from their build-info files, and the variant of the
// FlyByWire family that follows from them and from the loaded aircraft.  Simulator worker only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Results for the MSFS 2020 and MSFS 2024 Community folders (1 = development A32NX build,
// newer Headwind build), and the applied results, set to 1 and never cleared in a run.
extern int FBW_ver_dev_temp;
extern int FBW_ver_dev_temp2024;
extern int HEADWIND_new_temp;
extern int HEADWIND_new_temp2024;
extern int FBW_ver_dev;
extern int HEADWIND_new;
// 0 to run the check, 1 it ran, 2 its results were applied by a pass.
extern int FBW_ver_checked;

namespace sky::buildinfo {

// The build-info files under a Community folder.
std::filesystem::path a32nxFile(const std::string& communityFolder);
std::filesystem::path a339xFile(const std::string& communityFolder);

// The first release-name line of a build-info file: a line of at least 25 characters whose
// 19 characters from position 5 read "pretty_release_name" (the first word of the file is
// not part of its first line).  Empty for a missing file or one without such a line.  Only
// the first part of a huge file, and of a huge line, is looked at.
std::string releaseNameLine(const std::filesystem::path& file);

// 1 for a development A32NX build (the release name does not say "stable"), else 0.
int a32nxIsDevelopment(const std::string& releaseLine);
// 1 for a newer Headwind build (no "0.1" to "0.6" in the release name), else 0.
int a339xIsNew(const std::string& releaseLine);

} // namespace sky::buildinfo

// Runs the check on the saved Community folders of MSFS 2020 and MSFS 2024 (an empty folder
// was never saved and names no file) and sets FBW_ver_checked to 1.
void checkBuildInfo(const std::string& folder2020, const std::string& folder2024);

// Applies the results of the running simulator edition and sets FBW_ver_checked to 2; does
// nothing until the session's open message has told the edition (see dispatch_core.h), so a
// session on MSFS 2024 never takes the MSFS 2020 results, which stick for the run.
void applyBuildInfo();

// Whether the FlyByWire family runs its new variant: a development A32NX build with the A32NX
// loaded, or a newer Headwind build with the Headwind A330-900 loaded.  The set-up, the pass's
// variant and the EFIS side sync all ask this one question.
bool fbwNewVariant();
