// Vectors are made at test time with Debian's minisign: a throwaway key pair
// per run, never stored.
#include "update/minisign.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.h"
#include "test_files.h"

namespace veyra::update {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// Binary mode writes the package bytes unchanged.
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Runs minisign with the arguments (no shell); true on exit status 0.
bool minisign(std::vector<std::string> args) {
  // The program path from VEYRA_MINISIGN becomes argv[0]; execv does no PATH search, so it has to
  // be a path that can be opened directly.
  args.insert(args.begin(), VEYRA_MINISIGN);
  std::vector<char*> argv;
  // argv points into the strings held by args, which stay alive until execv because the child runs
  // inside this frame.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // In the child, stdin comes from /dev/null so minisign cannot block waiting on a prompt, and
  // stdout is silenced while stderr stays visible.
  if (pid == 0) {
    freopen("/dev/null", "r", stdin);
    freopen("/dev/null", "w", stdout);
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips the forked copy's exit handlers, and status 127
    // makes the parent return false.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal and any nonzero status both count as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class MinisignTest : public ::testing::Test {
 protected:
  // Shared by every test in the suite: created once in SetUpTestSuite and removed with its
  // contents in TearDownTestSuite.
  static inline fs::path dir;
  // The key and signature settings hold whole files, base64 encoded, in the form verifyMinisign
  // and parseMinisignKeySetting take.
  static inline std::string keySetting, otherKeySetting, package, signature, legacySignature;

  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/veyra-minisign-XXXXXX";
    dir = mkdtemp(pattern);
    // -G generates a key pair and -W leaves the secret key without a password; a second pair
    // exists so the wrong-key case uses a real, well-formed key.
    ASSERT_TRUE(minisign({"-G", "-W", "-f", "-p", (dir / "key.pub").string(), "-s", (dir / "key.sec").string()}));
    ASSERT_TRUE(minisign({"-G", "-W", "-f", "-p", (dir / "other.pub").string(), "-s", (dir / "other.sec").string()}));
    package = "#!/bin/sh\necho Veyra 0.0.74\n" + std::string(100000, 'x');
    write(dir / "Veyra.AppImage", package);
    // Without -l minisign makes a prehashed signature, and the second call adds -l for the legacy
    // kind, so both are checked against the same package; -t sets the trusted comment.
    ASSERT_TRUE(minisign({"-S", "-s", (dir / "key.sec").string(), "-m", (dir / "Veyra.AppImage").string(), "-x",
                          (dir / "prehashed.minisig").string(), "-t", "Veyra 0.0.74 for linux-x86_64"}));
    ASSERT_TRUE(minisign({"-S", "-l", "-s", (dir / "key.sec").string(), "-m", (dir / "Veyra.AppImage").string(),
                          "-x", (dir / "legacy.minisig").string(), "-t", "legacy"}));
    keySetting = base64Encode(readFile(dir / "key.pub"));
    otherKeySetting = base64Encode(readFile(dir / "other.pub"));
    signature = base64Encode(readFile(dir / "prehashed.minisig"));
    legacySignature = base64Encode(readFile(dir / "legacy.minisig"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  // On a parse failure it records a non-fatal failure and returns a default MinisignKey, so
  // table-driven callers still get a value and keep going.
  static MinisignKey key(const std::string& setting) {
    auto parsed = parseMinisignKeySetting(setting);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
    return parsed.ok() ? parsed.value() : MinisignKey{};
  }
  // The signature file with one of its four lines replaced.
  static std::string withLine(const std::string& setting, std::size_t index, const std::string& line) {
    std::istringstream in(*base64Decode(setting));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    lines.at(index) = line;
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return base64Encode(out);
  }
};

TEST_F(MinisignTest, AcceptsTheSignedPackage) {
  EXPECT_TRUE(verifyMinisign(key(keySetting), package, signature).ok());
  EXPECT_TRUE(verifyMinisign(key(keySetting), package, legacySignature).ok());
}

TEST_F(MinisignTest, RefusesAlterations) {
  std::string altered = package;
  // XOR with 0x01 flips the lowest bit of the middle byte, keeping the length the same.
  altered[altered.size() / 2] ^= 0x01;
  std::string truncated = package.substr(0, package.size() - 1);

  // Flip one bit of the Ed25519 signature on the second line.
  std::istringstream lines(*base64Decode(signature));
  std::string sigLine;
  std::getline(lines, sigLine);
  // After the second getline, sigLine holds the signature line, the base64 of the raw signature
  // record.
  std::getline(lines, sigLine);
  std::string rawSig = *base64Decode(sigLine);
  // Index 20 is past the two-byte algorithm tag and eight-byte key id, so it falls inside the
  // 64-byte Ed25519 signature and the key id still matches; the refusal must then be "does not
  // match", not "another key".
  rawSig[20] ^= 0x01;
  const std::string alteredSignature = withLine(signature, 1, base64Encode(rawSig));
  // The global signature covers the trusted comment, so changing the comment without signing again
  // has to be refused.
  const std::string alteredComment = withLine(signature, 2, "trusted comment: Veyra 9.9.9 for linux-x86_64");

  struct Case {
    const char* name;
    std::string key, data, signature;
    const char* error;
  };
  // A key id mismatch is reported as "another key", apart from a failed check with the right key
  // ("does not match"); empty input and text that is not a signature file share "not a minisign
  // signature".
  const Case cases[] = {
      {"altered package", keySetting, altered, signature, "does not match"},
      {"truncated package", keySetting, truncated, signature, "does not match"},
      {"altered package, legacy signature", keySetting, altered, legacySignature, "does not match"},
      {"altered signature", keySetting, package, alteredSignature, "does not match"},
      {"altered trusted comment", keySetting, package, alteredComment, "trusted comment"},
      {"wrong key", otherKeySetting, package, signature, "another key"},
      {"not base64", keySetting, package, "%%%", "not base64"},
      {"not a signature file", keySetting, package, base64Encode("hello\n"), "not a minisign signature"},
      {"empty", keySetting, package, "", "not a minisign signature"},
  };
  for (const auto& c : cases) {
    const auto result = verifyMinisign(key(c.key), c.data, c.signature);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << c.name << ": " << result.error().message;
  }
}

TEST_F(MinisignTest, KeySettingForms) {
  // The key line is everything after the public key file's first line, its untrusted comment.
  const std::string keyLine = readFile(dir / "key.pub").substr(readFile(dir / "key.pub").find('\n') + 1);
  // Confirms the setting is the base64 of the whole key file, not of a trimmed form.
  EXPECT_EQ(base64Encode(readFile(dir / "key.pub")).size(), keySetting.size());
  // The bare key line works too.
  std::string bare = keyLine;
  while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
  ASSERT_TRUE(parseMinisignKeySetting(bare).ok());
  EXPECT_TRUE(verifyMinisign(parseMinisignKeySetting(bare).value(), package, signature).ok());
  // Each of these is refused: empty text, text that is not base64, and base64 text that does not
  // decode to a usable key.
  for (const char* bad : {"", "garbage", "UldTQQ==", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKeHh4Cg=="}) {
    EXPECT_FALSE(parseMinisignKeySetting(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace veyra::update
