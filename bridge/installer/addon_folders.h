// The folder operations of the installer: the folder and exact-name tests, the delete of one
// add-on version inside a Community folder and the copy of the add-on folder into one.  A
// folder text is only worked in when it names an existing directory by an absolute path
// without control characters or "..", and a delete never reaches outside the folder it was
// given.  Any thread; no shared state.
#pragma once

#include <filesystem>
#include <string_view>

namespace sky {

// Whether a folder text read from a file or typed by the user may name a folder at all: it
// holds no control character.  The system cuts a path at a NUL, so "<folder>\0/<name>"
// would reach "<folder>" itself; a CR or LF in a path is never the user's intent.
bool isPathText(std::string_view text);

// Whether the text names a folder the installer may work in: an absolute path text
// (isPathText) of an existing directory (a link to one counts), with no ".." step, which
// would make an entry of the folder lie outside it.  A relative path would depend on the
// working directory, so it never counts.
bool isUsableFolder(const std::filesystem::path& folder);

// Whether `path` names a directory (a link to one counts); one that cannot be looked at does
// not.
bool isFolder(const std::filesystem::path& path);

// Whether two names are the same but for the case of ASCII letters, as Windows and Steam
// match names.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// Whether listing `folder` yields an entry named exactly `name` (case counts; a file or a
// link of that name counts too).  A folder that is not usable or cannot be listed holds
// nothing.
bool folderHolds(const std::filesystem::path& folder, std::string_view name);

// Deletes the add-on version `name` (a row of the version table) directly inside `folder`:
// a link is removed as a link (its target is left alone), a folder with its content (links
// inside it removed as links), a file as a file.  The path handed to the system is checked
// byte for byte to be `folder`, one separator and `name`, and its parent to be `folder`
// itself.  `keep` is never deleted (the add-on folder the program copies from).  Returns
// whether the entry is gone afterwards.  Failures are silent; the caller judges by its
// next look.
bool deleteEntry(const std::filesystem::path& folder, std::string_view name,
                 const std::filesystem::path& keep = {});

// Copies the folder `source` into `folder` under its own name.  Nothing happens when an
// entry of that name is already there or when `folder` lies inside `source`.  Returns
// whether the copy completed.
bool copyFolderInto(const std::filesystem::path& source, const std::filesystem::path& folder);

} // namespace sky
