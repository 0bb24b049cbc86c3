/*
 * Checks how the text naming a metrics source becomes a full URL, a host:port and a folder name.
 * parsesourceurl fills the first two or returns false with a reason, and sourcefoldername turns
 * the host:port into the third.
 */
#include "util/sourceurl.h"

#include <gtest/gtest.h>

namespace {

TEST(sourceurl, HostAndPortMeanTheExportersMetricsPage) {
  struct {
    const char* text;
    const char* url;
    const char* hostport;
    const char* folder;
  } cases[] = {
      {"web1:9100", "http://web1:9100/metrics", "web1:9100", "web1_9100"},
      {"127.0.0.1:9100", "http://127.0.0.1:9100/metrics", "127.0.0.1:9100", "127.0.0.1_9100"},
      {"http://nas:9100/metrics", "http://nas:9100/metrics", "nas:9100", "nas_9100"},
      {"HTTPS://nas.lan:443", "https://nas.lan:443/metrics", "nas.lan:443", "nas.lan_443"},
      {"http://[::1]:9100/", "http://[::1]:9100/metrics", "[::1]:9100", "___1__9100"},
      {"http://me:pw@box:9100/x/metrics?a=1", "http://me:pw@box:9100/x/metrics?a=1", "box:9100", "box_9100"},
      {"http://box", "http://box/metrics", "box", "box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tsourceurl s;
    std::string why;
    ASSERT_TRUE(parsesourceurl(c.text, s, why)) << why;
    EXPECT_EQ(s.url, c.url);
    EXPECT_EQ(s.hostport, c.hostport);
    EXPECT_EQ(sourcefoldername(s.hostport), c.folder);
  }
}

TEST(sourceurl, OtherSchemesBlanksAndNoHostAreRefused) {
  struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"ftp://web1:21/metrics", "only http:// and https:// sources can be read, not ftp://"},
      {"file:///proc/meminfo", "only http:// and https:// sources can be read, not file://"},
      {"web1 9100", "a source holds no blanks or control characters"},
      {"http:///metrics", "no host in \"http:///metrics\" (want host:port or http://host:port/metrics)"},
      {":9100", "no host in \":9100\" (want host:port or http://host:port/metrics)"},
  };
  for (const auto& c : cases) {
    tsourceurl s;
    std::string why;
    EXPECT_FALSE(parsesourceurl(c.text, s, why)) << c.text;
    EXPECT_EQ(why, c.why);
  }
  // Left as it is, ".." would name the parent folder.
  EXPECT_EQ(sourcefoldername(".."), "_..");
}

}  // namespace
