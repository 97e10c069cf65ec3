#pragma once

#include <sys/stat.h>

// Who may read and write a file that this program writes in place of another or makes new: its
// mode and, where the file system has them, its access list. A lab's shared folder lets in what
// its default access list says, whatever an operator's umask.

// Gives the file open at descriptor what the regular file target, named name in folder, lets
// in: its permissions and its access list where it has one, as a copy that keeps them would.
// false when they cannot be given.
bool giveAccessOf(int descriptor, int folder, const char* name, const struct stat& target);

// Gives the file open at descriptor, made in folder, what a file made there by open() with
// 0666 would get: what the folder's default access list gives where it has one, else 0666 less
// the umask. false when that cannot be given.
bool giveNewFileAccess(int descriptor, int folder);
