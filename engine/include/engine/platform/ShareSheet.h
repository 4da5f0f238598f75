#pragma once
// The system's share sheet: hands a file with a text, a subject and a link to another app.
//
// A platform plugs its sheet in with SetHandler. Without one (the desktop and headless runs) the
// stand-in writes each request as a JSON file to "share-outbox/" in the data folder, puts text
// and link on the clipboard when a clipboard is installed, and opens the picture with the
// picture opener (desktop only; never through a shell).
#include <functional>
#include <string>
#include <vector>

namespace engine::ShareSheet {

struct Request {
    std::string text;
    std::string subject;
    std::string url;
    std::string file;
    std::string mime = "image/png";
    bool chooser = true;
    std::string title;
};

/// True when the request was handed on (the stand-in: the outbox file was written).
bool Share(const Request& request);

/// A real share sheet; null restores the stand-in.
void SetHandler(std::function<bool(const Request&)> handler);
/// Where the stand-in puts text and link (the desktop backend installs the SDL clipboard).
void SetClipboard(std::function<void(const std::string&)> clipboard);
/// How the stand-in shows the picture on a drawing backend; null restores the default, which
/// runs xdg-open with the file as its one argument.
void SetPictureOpener(std::function<bool(const std::string& file)> opener);

/// The requests handed on in this process, oldest first.
std::vector<Request> Requests();
void ClearRequests();

}  // namespace engine::ShareSheet
