/*
 * Provides the updater commands. check fetches the manifest on a worker thread and compares
 * versions; a newer release becomes a PendingUpdate handle, created on the main thread. download,
 * install and download_and_install all run one flow, in which a busy flag keeps one operation per
 * handle. Completion is posted back to the main thread, which stores the verified package, clears
 * the flag, ends the event channel and settles the call. Install uses only a package whose
 * minisign signature was checked, either in the same flow or by an earlier download.
 */
#include "services/updater_service.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bridge/bridge.h"
#include "bridge/main_thread.h"
#include "bridge/resources.h"
#include "update/http_client.h"
#include "update/installer.h"
#include "update/manifest.h"

namespace veyra::services {
namespace {

constexpr long kCheckTimeoutMs = 30'000;

// A published release the page holds by its handle.
class PendingUpdate final : public bridge::Resource {
 public:
  explicit PendingUpdate(update::Release r) : release(std::move(r)) {}
  const update::Release release;
  // Set when an operation starts and cleared when its completion runs on the main thread; a second
  // start meanwhile is rejected.
  std::atomic<bool> busy{false};
  std::shared_ptr<const std::string> verifiedPackage;  // set on the main thread
};

// Downloads the package and checks its signature (worker thread).
Result<std::string> fetchVerified(const update::Release& release, const update::MinisignKey& key,
                                  std::stop_token stop, std::optional<bridge::Channel>& events) {
  // Started is sent once, before the first Progress; a negative content length is reported as
  // null.
  bool started = false;
  update::HttpRequest request;
  request.url = release.url;
  request.headers = {{"Accept", "application/octet-stream"}};
  auto response = update::performHttp(request, stop, [&](std::int64_t contentLength, std::size_t chunk) {
    if (!events) return;
    if (!started) {
      started = true;
      events->send(Json{{"event", "Started"},
                        {"data", {{"contentLength", contentLength >= 0 ? Json(contentLength) : Json(nullptr)}}}});
    }
    events->send(Json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
  });
  if (!response) return response.error();
  if (response.value().status != 200) {
    return fail("the update package could not be downloaded (HTTP " + std::to_string(response.value().status) + ")");
  }
  // A body that arrived in no chunks still gets Started, with length 0, so the page always sees
  // Started before Finished.
  if (events && !started) events->send(Json{{"event", "Started"}, {"data", {{"contentLength", 0}}}});
  // The whole body is checked against the release signature before anything is returned; a
  // mismatch returns the verification error.
  if (auto verified = update::verifyMinisign(key, response.value().body, release.signature); !verified) {
    return verified.error();
  }
  if (events) events->send(Json{{"event", "Finished"}});
  return std::move(response).value().body;
}

}  // namespace

void UpdaterService::attach(ServiceContext& context) {
  bridge::Bridge& bridge = context.bridge;
  bridge::ResourceTable& resources = context.resources;
  bridge::MainThread& mainThread = bridge.mainThread();
  settings_ = context.updater;

  bridge.registerCommand("plugin:updater|check", [this, &resources, &mainThread](const bridge::Invocation& call) {
    // Checks are refused in builds whose updater is inactive or has no endpoint.
    if (!settings_.active || settings_.endpoint.empty()) {
      call.reject("updates are turned off in this build");
      return;
    }
    long timeout = kCheckTimeoutMs;
    // Only an unsigned "timeout" overrides the default of 30000 ms.
    if (const auto t = call.args().find("timeout"); t != call.args().end() && t->is_number_unsigned()) {
      timeout = t->get<long>();
    }
    workers_.run([this, &resources, &mainThread, call, timeout](std::stop_token stop) {
      update::HttpRequest request;
      request.url = settings_.endpoint;
      request.timeoutMs = timeout;
      request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
      auto response = update::performHttp(request, stop);
      if (!response) {
        call.reject(response.error().message);
        return;
      }
      // 204 means the server has no update, which resolves null just like an update that is not
      // newer.
      if (response.value().status == 204) {
        call.resolve(nullptr);
        return;
      }
      if (response.value().status != 200) {
        call.reject("the update server answered HTTP " + std::to_string(response.value().status));
        return;
      }
      auto release = update::parseManifest(response.value().body, settings_.target);
      if (!release) {
        call.reject(release.error().message);
        return;
      }
      const auto current = update::SemVer::parse(settings_.currentVersion);
      // A current version that cannot be parsed also resolves null, so no update is offered.
      if (!current || !update::isNewer(release.value(), *current)) {
        call.resolve(nullptr);
        return;
      }
      // Handles are handed out on the main thread, where the page uses them.
      mainThread.post([this, &resources, call, release = std::move(release).value()]() mutable {
        const std::uint32_t rid = resources.add(std::make_shared<PendingUpdate>(release));
        call.resolve(update::updateRecord(release, settings_.currentVersion, rid));
      });
    });
  });

  // download, install and download_and_install share one flow.
  const auto start = [this, &bridge, &resources, &mainThread](const bridge::Invocation& call, bool download,
                                                                bool install) {
    // The checks run in order: handle, install target, key or earlier download, busy flag; the
    // first failure rejects.
    const auto rid = bridge::ridArgument(call.args());
    auto pending = rid ? resources.get<PendingUpdate>(*rid) : nullptr;
    if (!pending) {
      call.reject("no pending update with this handle");
      return;
    }
    std::optional<std::filesystem::path> target;
    if (install) {
      target = update::installTarget();
      if (!target) {
        call.reject("this copy of Veyra was not started from an AppImage, so it cannot replace itself");
        return;
      }
    }
    // The stored package is copied now, so install uses whatever verified package existed when the
    // call began.
    std::shared_ptr<const std::string> package = pending->verifiedPackage;
    // Downloading needs the signing key; install alone needs a package that an earlier download
    // verified.
    if (download) {
      if (!settings_.key) {
        call.reject("this build has no update signing key, so no update can be verified or installed");
        return;
      }
    } else if (!package) {
      call.reject("the update has not been downloaded yet");
      return;
    }
    // exchange returns the previous value, so only the first of two overlapping calls gets
    // through.
    if (pending->busy.exchange(true)) {
      call.reject("this update is already being downloaded or installed");
      return;
    }
    std::optional<bridge::Channel> events;
    // The channel is optional; without "onEvent", no progress events are sent.
    if (const auto arg = call.args().find("onEvent"); arg != call.args().end()) events = bridge.channelFor(*arg);

    workers_.run([this, &mainThread, call, pending, package, target, events, download](std::stop_token stop) mutable {
      // Every outcome is posted to the main thread, where verifiedPackage and busy are updated
      // before the page is answered.
      const auto done = [&](const Result<void>& outcome, std::shared_ptr<const std::string> verified) {
        mainThread.post([call, pending, outcome, verified, events]() mutable {
          // A verified package is stored even when installing it fails, so a later install can
          // retry without downloading again.
          if (verified) pending->verifiedPackage = verified;
          pending->busy.store(false);
          if (events) events->end();
          call.settle(outcome);
        });
      };
      if (download) {
        auto fetched = fetchVerified(pending->release, *settings_.key, stop, events);
        if (!fetched) {
          std::fprintf(stderr, "[updater] refused the update %s: %s\n", pending->release.versionText.c_str(),
                       fetched.error().message.c_str());
          done(fetched.error(), nullptr);
          return;
        }
        package = std::make_shared<const std::string>(std::move(fetched).value());
      }
      // Only a package whose signature held gets here: a download just verified,
      // or the one an earlier download verified.
      if (target) {
        if (auto installed = update::installPackage(*target, *package); !installed) {
          done(installed, package);
          return;
        }
        std::fprintf(stderr, "[updater] installed %s over %s\n", pending->release.versionText.c_str(),
                     target->c_str());
      }
      done({}, package);
    });
  };

  // Flags are (download, install): download only fetches and verifies, install uses the stored
  // package, download_and_install does both.
  bridge.registerCommand("plugin:updater|download",
                         [start](const bridge::Invocation& call) { start(call, true, false); });
  bridge.registerCommand("plugin:updater|install",
                         [start](const bridge::Invocation& call) { start(call, false, true); });
  bridge.registerCommand("plugin:updater|download_and_install",
                         [start](const bridge::Invocation& call) { start(call, true, true); });
}

}  // namespace veyra::services
