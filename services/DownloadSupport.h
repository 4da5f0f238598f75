#pragma once
// What the downloaders share: the retry rule, the back-off, waiting for a web answer inside a
// routine, the .part file that becomes the real file only once it is known to be whole, and the
// checks on names that come from a downloaded list.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Routine.h"
#include "engine/web/WebClient.h"
#include "services/AppInfo.h"

namespace Zv::download {

constexpr int kMaxAttempts = 5;
constexpr std::size_t kListBytes = 64 * 1024, kVideoBytes = 16 * 1024 * 1024, kImageBytes = 4 * 1024 * 1024;
constexpr int kImagePixels = 2048;

/// How one transfer went, for the run report.
struct Record {
    std::string url;
    RESULT result = RESULT::WAITTING;
    int attempts = 0;
    bool fromCache = false;
    std::string error;
};

/// Transport failures, 5xx, 408 and 429 may pass; any other answer is final (a 404 stays a 404).
bool IsWorthRetrying(const engine::web::Response& response);
/// Real seconds before attempt `failed` + 1: 0.5, 1, 2, 4.
float BackoffSeconds(int failed);
/// A 200 whose body is as long as the server announced (when it did).
bool IsWhole(const engine::web::Response& response, std::string& error);

/// Issues the GET and finishes when its answer is in `out`; cancels it if the routine is dropped.
/// Arguments are references to the caller's locals: temporaries inside a co_await are unsafe with g++ 12.
engine::Routine Fetch(const engine::web::Request& request, std::shared_ptr<engine::web::Response> out);

/// Flushes `part` to the disk and renames it to `final`; false with a reason when either fails.
bool Commit(const std::string& part, const std::string& final, std::string& error);
/// Deletes the `.part` leftovers of interrupted runs in `folder`.
void RemoveLeftovers(const std::string& folder);

/// Names and ids from a list become file names, address parts and store links: letters,
/// digits, '.', '_' and '-', starting with a letter or digit, at most 64 characters.
bool IsSafeName(std::string_view name);
/// Percent-encodes all but unreserved characters.
std::string EscapeURLPart(std::string_view text);

}  // namespace Zv::download
