/*
 * Tests PermissionTable::forMainWindow and globMatch: which commands the main window may invoke,
 * how many commands each plugin prefix contributes, that other window labels are refused, and how
 * URL and path arguments are scoped per command. check returns an empty optional when a call is
 * allowed and a value when it is refused, so each case compares !has_value() with the expected
 * answer.
 */
#include "bridge/permissions.h"

#include <gtest/gtest.h>

namespace veyra::bridge {
namespace {

TEST(Permissions, MainWindowTable) {
  const auto table = PermissionTable::forMainWindow();
  struct Case {
    const char* command;
    Json args;
    bool allowed;
  };
  // Matching is exact: a trailing space, an uppercase prefix and an empty command are refused, and
  // a service that has entries in the table (app, window) still refuses commands it does not list.
  const Case cases[] = {
      {"plugin:app|version", Json::object(), true},
      {"plugin:event|listen", Json::object(), true},
      {"plugin:window|is_maximized", Json::object(), true},
      {"plugin:window|internal_toggle_maximize", Json::object(), true},
      {"plugin:resources|close", Json::object(), true},
      {"plugin:notification|notify", Json::object(), true},
      {"plugin:updater|download_and_install", Json::object(), true},
      {"plugin:process|restart", Json::object(), true},
      // Not in the table: window changes, file system, shell execution, unknown services.
      {"plugin:window|set_title", Json::object(), false},
      {"plugin:window|close", Json::object(), false},
      {"plugin:fs|read_text_file", Json::object(), false},
      {"plugin:shell|execute", Json::object(), false},
      {"plugin:app|name", Json::object(), false},
      {"plugin:process|exit ", Json::object(), false},
      {"PLUGIN:process|exit", Json::object(), false},
      {"", Json::object(), false},
  };
  for (const auto& c : cases) {
    // The first argument is the window label; only "main" gets this table.
    EXPECT_EQ(!table.check("main", c.command, c.args).has_value(), c.allowed) << c.command;
  }
}

TEST(Permissions, GroupSizesMatchTheTable) {
  const auto table = PermissionTable::forMainWindow();
  // Counts permissions whose command starts with prefix, since rfind(prefix, 0) == 0 is a
  // starts-with test; the pinned counts mean adding or removing a command needs a change here too.
  const auto count = [&](std::string_view prefix) {
    std::size_t n = 0;
    for (const auto& p : table.permissions()) n += p.command.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count("plugin:app|"), 6u);
  EXPECT_EQ(count("plugin:event|"), 4u);
  EXPECT_EQ(count("plugin:window|"), 26u);  // 25 queries and the internal toggle
  EXPECT_EQ(count("plugin:webview|"), 4u);
  EXPECT_EQ(count("plugin:menu|"), 20u);
  EXPECT_EQ(count("plugin:tray|"), 10u);
  EXPECT_EQ(count("plugin:path|"), 8u);
  EXPECT_EQ(count("plugin:image|"), 5u);
  EXPECT_EQ(count("plugin:resources|"), 1u);
  EXPECT_EQ(count("plugin:http|"), 5u);
  EXPECT_EQ(count("plugin:notification|"), 16u);
  EXPECT_EQ(count("plugin:opener|"), 2u);
  EXPECT_EQ(count("plugin:shell|"), 1u);
  EXPECT_EQ(count("plugin:updater|"), 4u);
  EXPECT_EQ(count("plugin:process|"), 2u);
}

TEST(Permissions, OtherWindowsGetNothing) {
  const auto table = PermissionTable::forMainWindow();
  // Any label other than "main", including an empty one, is refused even for a command main may
  // use.
  EXPECT_TRUE(table.check("settings", "plugin:app|version", Json::object()).has_value());
  EXPECT_TRUE(table.check("", "plugin:app|version", Json::object()).has_value());
}

TEST(Permissions, UrlScopes) {
  const auto table = PermissionTable::forMainWindow();
  // The URL sits under clientConfig.url, where the fetch scope looks for it.
  const auto fetch = [](const char* url) { return Json{{"clientConfig", {{"url", url}, {"method", "GET"}}}}; };
  struct Case {
    const char* command;
    Json args;
    bool allowed;
  };
  // fetch allows only lowercase http and https and refuses a leading space, CR/LF in the URL or a
  // missing URL; fetch_send carries only an id and passes; open_url also allows mailto and tel but
  // refuses a URL that is not a string; reveal_item_in_dir passes with a plain path; shell open
  // needs its path to be such a URL.
  const Case cases[] = {
      {"plugin:http|fetch", fetch("https://example.org/a/b?c=d"), true},
      {"plugin:http|fetch", fetch("http://127.0.0.1:8008/_matrix"), true},
      {"plugin:http|fetch", fetch("file:///etc/passwd"), false},
      {"plugin:http|fetch", fetch("ftp://example.org/"), false},
      {"plugin:http|fetch", fetch("HTTPS://example.org/"), false},
      {"plugin:http|fetch", fetch(" https://example.org/"), false},
      {"plugin:http|fetch", fetch("https://example.org/\r\nX-Injected: 1"), false},
      {"plugin:http|fetch", Json{{"clientConfig", {{"method", "GET"}}}}, false},
      {"plugin:http|fetch", Json::object(), false},
      {"plugin:http|fetch_send", Json{{"rid", 1}}, true},
      {"plugin:opener|open_url", Json{{"url", "https://example.org/path/deeper?x=1#y"}}, true},
      {"plugin:opener|open_url", Json{{"url", "http://example.org"}}, true},
      {"plugin:opener|open_url", Json{{"url", "mailto:alice@example.org"}}, true},
      {"plugin:opener|open_url", Json{{"url", "tel:+4930123456"}}, true},
      {"plugin:opener|open_url", Json{{"url", "file:///home/alice/.ssh/id_ed25519"}}, false},
      {"plugin:opener|open_url", Json{{"url", "javascript:alert(1)"}}, false},
      {"plugin:opener|open_url", Json{{"url", "smb://server/share"}}, false},
      {"plugin:opener|open_url", Json{{"url", 42}}, false},
      {"plugin:opener|reveal_item_in_dir", Json{{"path", "/tmp"}}, true},
      {"plugin:shell|open", Json{{"path", "https://example.org"}}, true},
      {"plugin:shell|open", Json{{"path", "file:///etc/passwd"}}, false},
      {"plugin:shell|open", Json::object(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!table.check("main", c.command, c.args).has_value(), c.allowed) << c.command << " " << c.args.dump();
  }
}

TEST(Permissions, GlobMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"https://**", "https://a/b/c", true}, {"https://*", "https://a/b/c", true}, {"https://*", "https://", true},
      {"mailto:*", "mailto:x@y", true},      {"mailto:*", "mailto", false},         {"tel:*", "TEL:1", false},
      {"a*b*c", "aXbYc", true},              {"a*b*c", "aXbY", false},              {"", "", true},
      {"*", "", true},                       {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(globMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace veyra::bridge
