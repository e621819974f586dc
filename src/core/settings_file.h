#pragma once

#include <string>

#include <wx/string.h>

// The bytes of the settings file and their text, read without the toolkit's
// file layer: that layer raises assertions and error boxes on odd content,
// replaces a symbolic link with a plain file and cannot tell an unreadable
// file from an empty one.
struct SettingsFileContent {
    bool exists = false;    // something is at the path
    bool readable = false;  // a regular file whose bytes were read
    bool decodable = false; // UTF-8 (or text with a byte-order mark), no NUL
    std::string bytes;      // what was read, as it stands
    wxString text;          // the decoded text without lines the parser cannot take; empty when not decodable
    int unreadableLines = 0;
    std::string failure;    // why it could not be read
};

SettingsFileContent readSettingsFile(const wxString& path);

// Replaces the file's content in one step (a temporary file beside it,
// synced and renamed over it). A symbolic link at the path is followed: its
// target is replaced and the link stays. False with `failure` set when
// nothing was written.
bool writeSettingsFile(const wxString& path, const std::string& bytes, std::string& failure);
