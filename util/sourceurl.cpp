/*
 * Turns the text given for a source into a complete URL and the bare host:port, and a host:port
 * into a folder name. The result is filled in only on success; a failure sets why instead.
 */
#include "util/sourceurl.h"

bool parsesourceurl(const std::string& text, tsourceurl& out, std::string& why) {
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7F) {
      why = "a source holds no blanks or control characters";
      return false;
    }
  std::string rest = text;
  std::string scheme = "http";
  if (std::size_t sep = rest.find("://"); sep != std::string::npos) {
    scheme = rest.substr(0, sep);
    for (char& c : scheme) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    rest = rest.substr(sep + 3);
    if (scheme != "http" && scheme != "https") {
      why = "only http:// and https:// sources can be read, not " + scheme + "://";
      return false;
    }
  }
  // The host ends at the first of these, so a query without a path is kept as it stands and gets
  // no /metrics.
  const std::size_t slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  // Anything up to the last "@" is dropped from hostport but stays in url.
  std::string hostport = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
  if (hostport.empty() || hostport[0] == ':') {
    why = "no host in \"" + text + "\" (want host:port or http://host:port/metrics)";
    return false;
  }
  if (path.empty() || path == "/") path = "/metrics";
  out.url = scheme + "://" + authority + path;
  out.hostport = hostport;
  return true;
}

std::string sourcefoldername(const std::string& hostport) {
  std::string name;
  for (char c : hostport) {
    // Only ASCII is kept, so each byte of a multibyte character becomes its own "_".
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    name += keep ? c : '_';
  }
  // "." and ".." alone would name the folder itself or its parent.
  if (name.find_first_not_of('.') == std::string::npos) name = "_" + name;
  return name;
}
