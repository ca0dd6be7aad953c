/*
 * Runs one HTTP request through libcurl's easy interface on the calling thread and fills an
 * HttpResponse. performHttp checks the URL, method and headers, builds a handle, and points three
 * callbacks at one Transfer record: onBody appends the body and reports chunks, onHeader rebuilds
 * the status text and headers for each response of a redirect chain, and onProgress lets a stop
 * request abort the transfer. Those records live on performHttp's stack, so the callbacks run only
 * inside curl_easy_perform. A non-2xx status is not an error here; callers read response.status.
 */
#include "update/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

#include "common/url.h"

namespace veyra::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State shared by the body, header and progress callbacks through their user pointers; announced
// records that the content length was already read, so only the first chunk reports it and later
// chunks pass -1.
struct Transfer {
  HttpResponse* response;
  std::stop_token stop;
  const ChunkObserver* observer;
  CURL* handle;
  bool announced = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer->response->body.append(data, length);
  if (transfer->observer != nullptr && *transfer->observer) {
    curl_off_t contentLength = -1;
    if (!transfer->announced) {
      curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
      transfer->announced = true;
    }
    (*transfer->observer)(contentLength, length);
  }
  // Returning fewer bytes than were delivered makes libcurl abort the transfer with a write error,
  // which performHttp then reports as a cancellation.
  return transfer->stop.stop_requested() ? 0 : length;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* response = static_cast<Transfer*>(user)->response;
  const std::size_t length = size * count;
  std::string line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Each status line resets the headers, so after redirects only the final response's headers
  // remain. For "HTTP/1.1 404 Not Found" the second space is at 12 and statusText becomes "Not
  // Found"; "HTTP/2 200" has no second space and gives "".
  if (line.rfind("HTTP/", 0) == 0) {  // a new response (redirect or final): start over
    response->headers.clear();
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    response->statusText = second == std::string::npos ? "" : line.substr(second + 1);
  } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
    // Only leading spaces are trimmed from the value; the line ending was stripped above, and the
    // blank line that ends the headers has no colon, so it is skipped.
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    response->headers.emplace_back(line.substr(0, colon), value);
  }
  return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return aborts the transfer; libcurl calls this periodically even when no bytes
  // arrive, so a stop is noticed on a stalled connection where onBody never runs.
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// A CR or LF in a header name or value would end that header line early and start another one in
// the request.
bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A method is an HTTP token; anything else would rewrite the request line
// (the library writes the method as it is given).
bool isToken(std::string_view s) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || kSymbols.find(c) != std::string_view::npos;
  });
}

void startLibrary() {
  static std::once_flag once;
  // curl_global_init must run once per process before any handle is made; call_once gives that
  // even when several workers start requests together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpResponse> performHttp(const HttpRequest& request, std::stop_token stop, const ChunkObserver& observer) {
  if (!isHttpUrl(request.url)) {
    return fail("only http and https addresses can be fetched");
  }
  if (!isToken(request.method)) return fail("invalid request method \"" + request.method.substr(0, 100) + "\"");
  startLibrary();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return fail("the HTTP client could not start");
  CURL* curl = handle.get();
  HttpResponse response;
  Transfer transfer{&response, stop, &observer, curl};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
      return fail("invalid request header \"" + name.substr(0, 100) + "\"");
    }
    // The list head is released into curl_slist_append and the returned head taken back, so the
    // unique_ptr holds the grown list and frees it when performHttp returns.
    headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
  }

  // Without these limits a redirect could lead to file: or another scheme.
  if (curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
    return fail("the HTTP library cannot be limited to http and https");
  }
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // A limit of 0 turns following off, so a 3xx comes back as the response itself.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirections > 0 ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.maxRedirections);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // CUSTOMREQUEST only changes the method word; NOBODY is needed so libcurl does not wait for a
  // body a HEAD response never carries.
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (!request.body.empty()) {
    // libcurl reads the body from this pointer during the transfer without copying it; request
    // stays alive because performHttp returns only after the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  // An empty string asks for every encoding the library supports and has the body decoded before
  // onBody sees it.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Veyra");
  // Keeps libcurl from using signals for timeouts, which matters because requests run on worker
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // Progress reporting is off by default; turning it on is what makes onProgress run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(curl);
  // Checked before the result code: a stop makes a callback abort, and the resulting write or
  // callback error is reported as a cancellation instead.
  if (stop.stop_requested()) return fail("the request was cancelled");
  if (code != CURLE_OK) return fail(std::string("request to ") + request.url + " failed: " + curl_easy_strerror(code));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  char* effective = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  // The effective URL is the last one of a redirect chain; the request's URL is kept if libcurl
  // gives none.
  response.url = effective != nullptr ? effective : request.url;
  return response;
}

}  // namespace veyra::update
