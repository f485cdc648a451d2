// The files the program keeps for the player (the record table, the window's settings): changed
// under an exclusive lock from what they hold then, and put in place so that at every moment a
// file holds its old bytes or its new ones. A link is followed only when the player or the owner
// of what it leads to made it, and a new file is always made new, never through a link.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Why the path is not followed: a link on its way (the name itself, a folder on the way, or what
// one of them leads to, every link of the chain) that neither the player nor the owner of what it
// leads to made, so it may be another user's trap. "" when there is none.
std::string foreign_link_fault(const std::string& path);

// The exclusive lock on the open file, waited for at most a few seconds of real time: for a
// file whose changes take no longer than their writes. False with the reason.
bool lock_briefly(int fd, std::string* reason);

struct FileUpdate {
    // Takes the exclusive lock on the open file; false with the reason.
    std::function<bool(int fd, std::string* reason)> lock;
    // The open file's bytes; false with the reason.
    std::function<bool(int fd, std::string* bytes, std::string* reason)> read;
    // The new bytes from those the file holds now (nullptr when there is no file yet); nothing,
    // with the reason, when they cannot be made.
    std::function<std::optional<std::string>(const std::string* now, std::string* reason)> change;
};

// Changes the file at `name`: locks it, reads it and replaces it by update.change(what it
// holds). A link is followed to its file, which is replaced in its own folder, with its mode
// (and, for root, its owner). A file with several names, or in a folder that takes no new file,
// is rewritten in place. A missing file is made new beside its name and linked into place.
// Temporaries of changes whose process is gone go. False, with the reason, when the file keeps
// its old bytes; a temporary left behind is named in the reason, or, when the file was changed
// all the same, on standard error.
bool update_file(const std::string& name, const FileUpdate& update, std::string* reason);
// Makes the file of these bytes, unless a file takes its name meanwhile. False with the reason
// when it cannot be made.
bool create_file(const std::string& path, const std::string& bytes, std::string* reason);
