/*
 * Serves the page's HTTP plugin commands. fetch checks the request, starts the transfer on a
 * worker and answers at once with a resource handle. fetch_send waits for the response head, and
 * fetch_read_body returns the body as base64. Both cancel commands stop the transfer and close the
 * handle. The worker gives its result to the main thread through a weak pointer, so a result that
 * arrives after the handle was closed is dropped.
 */
#include "services/http_service.h"

#include <cctype>
#include <mutex>
#include <optional>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/main_thread.h"
#include "bridge/resources.h"
#include "common/base64.h"
#include "update/http_client.h"

namespace veyra::services {
namespace {

// One request: its transfer runs on a worker; answers wait on the main thread.
class FetchRequest final : public bridge::Resource {
 public:
  // Comes from workers_.run; the cancel commands ask the transfer to stop through it.
  std::stop_source stop;
  std::optional<Result<update::HttpResponse>> outcome;  // main thread
  std::vector<bridge::Invocation> waiting;             // fetch_send calls before completion

  // Answers every fetch_send that arrived early, in the order they came. The list is then emptied,
  // so later calls are answered directly.
  void finish(Result<update::HttpResponse> result) {
    outcome.emplace(std::move(result));
    for (auto& call : waiting) answer(call);
    waiting.clear();
  }

  // Needs outcome to be set. It resolves only the response head and echoes the caller's rid.
  // Headers are sent as [name, value] pairs, so repeated names are kept.
  void answer(const bridge::Invocation& call) {
    if (!outcome->ok()) {
      call.reject(outcome->error().message);
      return;
    }
    const auto& response = outcome->value();
    Json headers = Json::array();
    for (const auto& [name, value] : response.headers) headers.push_back(Json::array({name, value}));
    call.resolve(Json{{"status", response.status},
                      {"statusText", response.statusText},
                      {"url", response.url},
                      {"headers", headers},
                      {"rid", call.args().at("rid")}});
  }
};

// Any malformed field fails the whole request. Fields of an unexpected type, such as non-numeric
// timeouts or headers that are neither a list nor an object, are skipped.
Result<update::HttpRequest> requestFrom(const Json& args) {
  // The bridge checked the scope already; the service does not rely on it.
  const auto found = args.find("clientConfig");
  // A missing clientConfig or url gives the same failure as an address outside the scope.
  const auto url = found != args.end() ? stringMember(*found, "url") : std::nullopt;
  if (!url || !bridge::withinScope(bridge::Scope::HttpUrl, *url)) {
    return fail("only http and https addresses can be fetched");
  }
  const Json& config = *found;
  update::HttpRequest request;
  request.url = *url;
  if (const auto m = config.find("method"); m != config.end() && m->is_string()) request.method = m->get<std::string>();
  // "post" becomes "POST"; when no method is given, the request's default method is upper-cased
  // too.
  for (auto& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (const auto h = config.find("headers"); h != config.end()) {
    if (h->is_array()) {
      for (const auto& pair : *h) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          return fail("headers must be [name, value] pairs of strings");
        }
        request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    } else if (h->is_object()) {
      for (const auto& [name, value] : h->items()) {
        if (!value.is_string()) return fail("header values must be strings");
        request.headers.emplace_back(name, value.get<std::string>());
      }
    }
  }
  if (const auto d = config.find("data"); d != config.end() && !d->is_null()) {
    if (d->is_string()) {
      request.body = d->get<std::string>();
    } else if (d->is_array()) {
      for (const auto& byte : *d) {
        // Each element must be an unsigned integer from 0 to 255; -1 or 256 fails.
        if (!byte.is_number_unsigned() || byte.get<unsigned>() > 255) return fail("data must be bytes");
        request.body.push_back(static_cast<char>(byte.get<unsigned>()));
      }
    } else {
      return fail("data must be a string or a list of bytes");
    }
  }
  if (const auto t = config.find("connectTimeout"); t != config.end() && t->is_number()) {
    request.connectTimeoutMs = t->get<long>();
  }
  if (const auto r = config.find("maxRedirections"); r != config.end() && r->is_number()) {
    request.maxRedirections = r->get<long>();
  }
  return request;
}

}  // namespace

void HttpService::attach(ServiceContext& context) {
  bridge::ResourceTable& resources = context.resources;
  bridge::MainThread& mainThread = context.bridge.mainThread();

  context.bridge.registerCommand("plugin:http|fetch", [this, &resources, &mainThread](const bridge::Invocation& call) {
    auto request = requestFrom(call.args());
    if (!request) {
      call.reject(request.error().message);
      return;
    }
    auto fetch = std::make_shared<FetchRequest>();
    // The handle is registered before the worker starts, so it exists however fast the transfer
    // ends.
    const std::uint32_t rid = resources.add(fetch);
    // Only the resource table owns the request. The worker and its posted task hold weak
    // references.
    std::weak_ptr<FetchRequest> weak = fetch;
    fetch->stop = workers_.run([request = std::move(request).value(), weak, &mainThread](std::stop_token stop) {
      auto result = update::performHttp(request, stop);
      mainThread.post([weak, result = std::move(result)]() mutable {
        if (auto fetch = weak.lock()) fetch->finish(std::move(result));
      });
    });
    // The response arrives through fetch_send, not through this call.
    call.resolve(rid);
  });

  context.bridge.registerCommand("plugin:http|fetch_send", [&resources](const bridge::Invocation& call) {
    const auto rid = bridge::ridArgument(call.args());
    auto fetch = rid ? resources.get<FetchRequest>(*rid) : nullptr;
    if (!fetch) {
      call.reject("no open request with this handle");
      return;
    }
    // A call that arrives before completion waits in the list until finish answers it.
    if (fetch->outcome) fetch->answer(call);
    else fetch->waiting.push_back(call);
  });

  context.bridge.registerCommand("plugin:http|fetch_read_body", [&resources](const bridge::Invocation& call) {
    const auto rid = bridge::ridArgument(call.args());
    auto fetch = rid ? resources.get<FetchRequest>(*rid) : nullptr;
    // Asking for the body before the transfer ends is rejected rather than held until completion.
    if (!fetch || !fetch->outcome) {
      call.reject("no finished request with this handle");
      return;
    }
    if (!fetch->outcome->ok()) {
      call.reject(fetch->outcome->error().message);
      return;
    }
    // Base64 lets a binary body travel as a JSON string.
    call.resolve(base64Encode(fetch->outcome->value().body));
  });

  // Unknown or missing handles still resolve, so a second cancel succeeds too.
  const auto cancel = [&resources](const bridge::Invocation& call) {
    const auto rid = bridge::ridArgument(call.args());
    if (auto fetch = rid ? resources.get<FetchRequest>(*rid) : nullptr) {
      fetch->stop.request_stop();
      for (auto& waiting : fetch->waiting) waiting.reject("the request was cancelled");
      fetch->waiting.clear();
      // Once the handle is closed, the worker's posted result finds no request and is discarded.
      resources.close(*rid);
    }
    call.resolve();
  };
  context.bridge.registerCommand("plugin:http|fetch_cancel", cancel);
  // Cancelling the body uses the same handler, so it also stops the transfer and closes the
  // handle.
  context.bridge.registerCommand("plugin:http|fetch_cancel_body", cancel);
}

}  // namespace veyra::services
