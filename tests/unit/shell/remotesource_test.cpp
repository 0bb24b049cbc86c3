// A strip of another machine on the headless desktop: its figures from a fetch
// the test answers, on the manual clock.
#include "shell/remotesource.h"

#include <algorithm>

#include "mainformfixture.h"
#include "panels/cpuloadpanel.h"
#include "panels/freememorysizepanel.h"
#include "panels/freesystemresourcepanel.h"
#include "panels/passedtimepanel.h"
#include "panels/threadcountpanel.h"
#include "platform/fake/fakehttpfetch.h"

namespace {

std::string metrics(std::uint64_t freekb, int busy = 0) {
  return "node_memory_MemTotal_bytes 1.6e+10\nnode_memory_MemFree_bytes " + std::to_string(freekb * 1024) +
         "\nnode_memory_MemAvailable_bytes 9e+09\nnode_memory_Committed_AS_bytes 4e+09\n"
         "node_cpu_seconds_total{cpu=\"0\",mode=\"user\"} " + std::to_string(busy) +
         "\nnode_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} 100\n"
         "node_processes_threads 321\nnode_boot_time_seconds 1e+09\nnode_time_seconds 1.0000036e+09\n";
}

class RemoteSource : public mainformfixture {
 protected:
  void SetUp() override {
    mainformfixture::SetUp();
    auto f = std::make_unique<tfakehttpfetch>();
    fetch = f.get();
    tsourceurl url;
    std::string why;
    ASSERT_TRUE(parsesourceurl("web1:9100", url, why));
    source = std::make_unique<tremotesource>(url, std::move(f));
    setremotesource(source.get());
    source->start();
  }
  void TearDown() override {
    form.reset();
    setremotesource(nullptr);
    source.reset();
    mainformfixture::TearDown();
  }
  // Steps the clock in frames, so that the strip's timers and the fetch interleave as they run.
  void run(int ms) {
    for (int t = 0; t < ms; t += 10) loop.advance(10);
  }
  std::string freetext() { return form->freememorysizepanel->Value(); }

  tfakehttpfetch* fetch = nullptr;
  std::unique_ptr<tremotesource> source;
};

TEST_F(RemoteSource, TheStripNamesItsHostAndKeepsItsBlocksApart) {
  fetch->reply = [](const std::string&) { return tfakehttpfetch::ok(metrics(1000)); };
  create();
  EXPECT_EQ(form->Caption(), "Quellix - web1:9100");
  EXPECT_EQ(form->sharedname, "Quellix@web1:9100");
  EXPECT_EQ(form->versiondialog->SourceValue(), "Source - http://web1:9100/metrics.");
  run(1100);
  EXPECT_EQ(form->traytiptext.rfind("web1:9100: ", 0), 0u) << form->traytiptext;
  EXPECT_EQ(fetch->requested().front(), "http://web1:9100/metrics");
}

TEST_F(RemoteSource, PanelsShowTheRemoteFiguresAndUnknownWhileItCannotBeRead) {
  startlogconsole();
  std::string answer = metrics(123456);
  bool up = true;
  fetch->reply = [&](const std::string&) {
    return up ? tfakehttpfetch::ok(answer) : tfakehttpfetch::failed("connection refused");
  };
  create();
  showpanels(0xFFFF);
  run(1100);
  EXPECT_EQ(freetext(), "123,456KB");
  EXPECT_EQ(form->threadcountpanel->Value(), "321");
  EXPECT_EQ(form->passedtimepanel->Value().substr(0, 1), "1");  // an hour since boot
  EXPECT_EQ(form->freesystemresourcepanel->Value(), "Unknown");
  takelog();

  up = false;
  run(2000);
  EXPECT_EQ(freetext(), "Unknown");
  EXPECT_EQ(form->threadcountpanel->Value(), "Unknown");
  EXPECT_EQ(form->passedtimepanel->Value(), "Unknown");
  EXPECT_EQ(form->cpuloadpanel->Value(), "Unknown");
  EXPECT_TRUE(source->unreachable());
  EXPECT_EQ(source->reason(), "connection refused");
  EXPECT_NE(form->traytiptext.find("web1:9100: source unreachable"), std::string::npos) << form->traytiptext;
  run(20000);
  // One line for the whole outage, however many retries.
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Source lost: web1:9100"});

  up = true;
  answer = metrics(654321);
  run(11000);  // the retries have backed off to ten seconds at most
  EXPECT_EQ(freetext(), "654,321KB");
  EXPECT_FALSE(source->unreachable());
  EXPECT_EQ(takelog(), std::vector<std::string>{"{Quellix} - Source back: web1:9100"});
}

TEST_F(RemoteSource, RetriesBackOffFromHalfASecondToTen) {
  std::vector<std::uint64_t> at;
  fetch->reply = [&](const std::string&) {
    at.push_back(loop.nowms());
    return tfakehttpfetch::failed("timed out after 1500 ms");
  };
  create();
  run(60000);
  ASSERT_GE(at.size(), 8u);
  std::vector<std::uint64_t> gaps;
  for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
  // Each wait is at least the backoff and within one fetch period of it.
  const std::uint64_t backoff[] = {500, 1000, 2000, 4000, 8000, 10000, 10000};
  for (std::size_t i = 0; i < std::size(backoff); ++i) {
    EXPECT_GE(gaps[i], backoff[i]) << i;
    EXPECT_LE(gaps[i], backoff[i] + tremotesource::periodms + 30) << i;
  }
}

TEST_F(RemoteSource, AtMostTwoRequestsASecondAndOneAtATime) {
  // Each firing of the half-second timer comes late by up to its slack (a twentieth), by turns
  // more and less late: a request due half a second after the last must not wait a whole second.
  constexpr std::uint64_t period = tremotesource::periodms;
  loop.lateness = [](std::uint64_t due) { return due / period % 2 ? period / 20 : 0; };
  create();
  // The exporter never answers: no second request while the first one waits.
  run(5000);
  EXPECT_EQ(fetch->requested().size(), 1u);
  EXPECT_TRUE(fetch->answer(tfakehttpfetch::ok(metrics(1))));
  fetch->reply = [](const std::string&) { return tfakehttpfetch::ok(metrics(2)); };
  const std::size_t before = fetch->requested().size();
  run(10000);
  const std::size_t made = fetch->requested().size() - before;
  EXPECT_GE(made, 15u);
  EXPECT_LE(made, 21u);
}

TEST_F(RemoteSource, TakesNoPartInSelfTermination) {
  fetch->reply = [](const std::string&) { return tfakehttpfetch::ok(metrics(1)); };
  create();
  form->selfterminate = true;
  form->freesystemresourcepanel->setVisible(false);  // keeps the Position given
  form->freesystemresourcepanel->setPosition(5);
  form->systemtimerTimer(form.get());
  auto sent = ws.messagesto(form->Handle());
  EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](auto& e) { return e.msg == FM_TERMINATE; }));
  EXPECT_FALSE(loop.terminated());
}

}  // namespace
