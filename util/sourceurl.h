// The place a strip of another machine reads its figures from: a Prometheus
// node exporter's /metrics URL, given as "host:port" or a whole URL.
#pragma once
#include <string>

struct tsourceurl {
  std::string url;       // "http://web1:9100/metrics"
  std::string hostport;  // "web1:9100", as the user named the machine
};

// "host:port" means http://host:port/metrics; an http:// or https:// URL
// without a path gets /metrics. False, with why, for anything else.
bool parsesourceurl(const std::string& text, tsourceurl& out, std::string& why);
// host:port as a folder name: letters, digits, "." and "-" kept, the rest "_"
// ("web1_9100", "__1__9100" for [::1]:9100).
std::string sourcefoldername(const std::string& hostport);
