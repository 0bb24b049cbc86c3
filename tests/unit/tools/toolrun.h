// Runs one of the programs in build/tools/ through the shell and collects what
// it printed and its exit code.
#pragma once
#include <array>
#include <cstdio>
#include <string>

struct ttoolrun {
  int code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// args is shell text (quote paths); the streams go to files so that each can
// be told apart (standard output to stdouttarget when one is given, such as
// /dev/full); the exit code comes from the shell.
inline ttoolrun runtool(const std::string& tool, const std::string& args, const std::string& scratch,
                        const std::string& stdouttarget = "") {
  const std::string outfile = stdouttarget.empty() ? scratch + ".out" : stdouttarget, errfile = scratch + ".err";
  const std::string cmd = std::string(QUELLIX_BINARY_DIR) + "/tools/" + tool + " " + args + " >'" + outfile +
                          "' 2>'" + errfile + "'; echo $?";
  ttoolrun r;
  std::string status;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 64> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) status += buf.data();
    pclose(p);
  }
  if (!status.empty()) r.code = std::stoi(status);
  auto slurp = [](const std::string& f) {
    std::string s;
    if (FILE* in = std::fopen(f.c_str(), "rb")) {
      std::array<char, 4096> buf{};
      while (std::size_t n = std::fread(buf.data(), 1, buf.size(), in)) s.append(buf.data(), n);
      std::fclose(in);
    }
    return s;
  };
  r.err = slurp(errfile);
  if (stdouttarget.empty()) {
    r.out = slurp(outfile);
    std::remove(outfile.c_str());
  }
  std::remove(errfile.c_str());
  return r;
}
