#pragma once
// Services of the device the game runs on: data folder, URLs, quitting, installed apps,
// network reachability.
#include <string>
#include <vector>

namespace engine::App {

/// Folder for the app's own files (preferences, save files, caches), as the program set it with
/// SetDataFolder() ("app-data" in the working directory until then). Created on first use.
/// Never ends with a slash.
const std::string& DataFolder();
/// Overrides the data folder (the --data-dir option); call before anything reads it.
void SetDataFolder(const std::string& dir);

/// Opens a web page or store link in the system browser or store app. Only http://, https:// and
/// market:// addresses without spaces or control characters are accepted; anything else is
/// refused with a log line. The address never passes through a shell. In a headless run (or with
/// no engine) it is only logged and recorded in OpenedURLs(). True when the request was handed on.
bool OpenURL(const std::string& url);
/// How the desktop backend opens an accepted address (for example through SDL); null restores the
/// default, which runs xdg-open with the address as its one argument.
using OpenURLHandler = bool (*)(const std::string& url);
void SetOpenURLHandler(OpenURLHandler handler);
/// Addresses accepted in headless runs, oldest first (tests read them).
std::vector<std::string> OpenedURLs();
void ClearOpenedURLs();

/// Asks the running engine to stop after the current frame.
void Quit();

/// Whether an app with this package id is installed on the device. Never throws; false on any
/// platform error.
bool IsInstalled(const std::string& packageId);
/// A desktop has no phone apps to ask about: the game passes the ids that count as installed.
void SetInstalledApps(std::vector<std::string> packageIds);

/// Whether the device has a network connection it could reach the internet through (an interface
/// that is up, not loopback, with an address). Sends nothing.
bool IsOnline();

}  // namespace engine::App
