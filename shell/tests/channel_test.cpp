/*
 * Tests three channel pieces: ChannelSequencer, which puts indexed frames back in order;
 * parseChannelArgument; and Channel, which posts numbered frames to a main thread. The sequencer
 * tests feed indexes out of order. They check that accept() returns nothing while an earlier index
 * is missing, then returns the whole waiting run in order. The Channel test sends from two threads
 * and runs the posts newest first, showing that delivery still follows the index.
 */
#include "bridge/channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "fake_main_thread.h"

namespace veyra::bridge {
namespace {

// Frames take the shape the Channel test receives: an index plus either a message or an end flag.
Json message(std::uint64_t index, const char* text) { return Json{{"index", index}, {"message", text}}; }
Json endMarker(std::uint64_t index) { return Json{{"index", index}, {"end", true}}; }

TEST(ChannelSequencer, HoldsEarlyArrivalsUntilTheGapCloses) {
  ChannelSequencer sequencer;
  EXPECT_TRUE(sequencer.accept(2, message(2, "c")).empty());
  EXPECT_TRUE(sequencer.accept(1, message(1, "b")).empty());
  // Index 0 closes the gap, so the held 1 and 2 come out with it, in index order.
  const auto due = sequencer.accept(0, message(0, "a"));
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(due[0]["message"], "a");
  EXPECT_EQ(due[1]["message"], "b");
  EXPECT_EQ(due[2]["message"], "c");
  EXPECT_FALSE(sequencer.finished());
}

TEST(ChannelSequencer, EndBeforeTheLastMessageWaitsForIt) {
  ChannelSequencer sequencer;
  ASSERT_EQ(sequencer.accept(0, message(0, "a")).size(), 1u);
  // The end marker at 2 is held like any frame. finished() turns true only once it is released,
  // after 1 arrives.
  EXPECT_TRUE(sequencer.accept(2, endMarker(2)).empty());
  EXPECT_FALSE(sequencer.finished());
  const auto due = sequencer.accept(1, message(1, "b"));
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0]["message"], "b");
  EXPECT_TRUE(due[1]["end"].get<bool>());
  EXPECT_TRUE(sequencer.finished());
  // Nothing passes after the end, and duplicates never do.
  EXPECT_TRUE(sequencer.accept(3, message(3, "late")).empty());
}

TEST(ChannelSequencer, DuplicatesAreDropped) {
  ChannelSequencer sequencer;
  ASSERT_EQ(sequencer.accept(0, message(0, "a")).size(), 1u);
  // A repeat of an index already released and a repeat of a held index are both ignored. The first
  // copy of 2 is the one kept.
  EXPECT_TRUE(sequencer.accept(0, message(0, "again")).empty());
  EXPECT_TRUE(sequencer.accept(2, message(2, "c")).empty());
  EXPECT_TRUE(sequencer.accept(2, message(2, "c again")).empty());
  const auto due = sequencer.accept(1, message(1, "b"));
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[1]["message"], "c");
}

TEST(ChannelArgument, Parsing) {
  EXPECT_EQ(parseChannelArgument(Json("__CHANNEL__:42")), 42u);
  EXPECT_EQ(parseChannelArgument(Json("__CHANNEL__:4294967295")), 4294967295u);
  // The id must follow the exact upper-case prefix, be plain decimal digits and fit in 32 bits.
  // 4294967295 passes and 4294967296 fails.
  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:4294967296"), Json("__CHANNEL__:-1"),
                          Json("__CHANNEL__:1x"), Json("__channel__:1"), Json(42), Json(nullptr)}) {
    EXPECT_FALSE(parseChannelArgument(bad).has_value()) << bad.dump();
  }
}

TEST(Channel, DeliversInIndexOrderWhenPostsRace) {
  testing::FakeMainThread main;
  std::vector<Json> delivered;
  Channel channel(7, main, [&](std::uint32_t id, const Json& frame) {
    EXPECT_EQ(id, 7u);
    delivered.push_back(frame);
  });
  // The worker sends twice before join and the test thread sends once after, so indexes run 0, 1,
  // 2 in that order. end() takes 3, and the send after end() adds no frame.
  std::jthread worker([&] {
    channel.send("Started");
    channel.send("Progress");
  });
  worker.join();
  channel.send("Finished");
  channel.end();
  channel.send("after the end");  // ignored
  main.drainReversed();           // the main loop runs the posts newest first
  ASSERT_EQ(delivered.size(), 4u);
  for (std::size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i]["index"], i);
  EXPECT_EQ(delivered[0]["message"], "Started");
  EXPECT_EQ(delivered[2]["message"], "Finished");
  EXPECT_TRUE(delivered[3]["end"].get<bool>());
}

}  // namespace
}  // namespace veyra::bridge
