# sky_write_desktop_entry(<file> <program> <icon>)
# Run at install time: writes the desktop entry <file> into the program folder being installed.
# It starts the folder's <program> with the folder as its working directory and shows the
# folder's <icon>.  A desktop entry names files by absolute paths, so it names the folder's
# final path (CMAKE_INSTALL_PREFIX; DESTDIR only stages it), known only now.
function(sky_write_desktop_entry file program icon)
    get_filename_component(folder "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    # String values escape the backslash.
    string(REPLACE "\\" "\\\\" folder_value "${folder}")
    # The command is one quoted argument: inside the quotes '"', '`', '$' and '\' are escaped
    # with a backslash, the value is a string as well, and '%' starts a field code.
    set(command "${folder}/${program}")
    foreach(c "\\" "\"" "`" "$")
        string(REPLACE "${c}" "\\${c}" command "${command}")
    endforeach()
    string(REPLACE "\\" "\\\\" command "${command}")
    string(REPLACE "%" "%%" command "${command}")
    set(dest "$ENV{DESTDIR}${folder}/${file}")
    message(STATUS "Installing: ${dest}")
    file(WRITE "${dest}"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name=skybridge\n"
        "GenericName=Autopilot panel bridge\n"
        "Comment=Links the Dorvik FCU panel to the flight simulator\n"
        "Exec=\"${command}\"\n"
        "Path=${folder_value}\n"
        "Icon=${folder_value}/${icon}\n"
        "Terminal=false\n"
        "Categories=Game;Simulation;\n")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${dest}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
