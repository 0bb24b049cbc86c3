// A family tool started as a process of its own, with its standard output
// and error read back by the test, and its end and exit code collected.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class ttoolprocess {
 public:
  // A tool of build/tools by its name, or any program by its path.
  explicit ttoolprocess(const std::string& tool, const std::vector<std::string>& args = {},
                        const std::vector<std::string>& env = {}) {
    std::string path = tool.find('/') == std::string::npos ? std::string(QUELLIX_BINARY_DIR) + "/tools/" + tool : tool;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    for (const auto& e : env) {
      std::string key = e.substr(0, e.find('=') + 1);
      std::erase_if(envs, [&](const std::string& s) { return s.rfind(key, 0) == 0; });
      envs.push_back(e);
    }
    std::vector<char*> cenv;
    for (auto& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, cargv.data(), cenv.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~ttoolprocess() {
    // Asked first, so that it takes its blocks away; killed only when it will not go.
    if (pid_ > 0 && !code_) {
      kill(pid_, SIGTERM);
      if (!wait(2)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  ttoolprocess(const ttoolprocess&) = delete;
  ttoolprocess& operator=(const ttoolprocess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void signal(int sig) const { kill(pid_, sig); }

  // The next line of standard output; nullopt when none came within the time.
  std::optional<std::string> readline(double seconds = 5) { return readfrom(out_, outbuf_, seconds); }
  // Everything the process wrote to standard error until it closed it (or the time ran out).
  std::string errortext(double seconds = 5) {
    std::string all;
    while (auto l = readfrom(err_, errbuf_, seconds)) all += *l + "\n";
    return all + errbuf_;
  }

  // The exit code (128 + signal for a process ended by a signal); nullopt while it still runs.
  std::optional<int> wait(double seconds = 5) {
    if (code_) return code_;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return code_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
  }
  bool running() { return !wait(0).has_value(); }

 private:
  static std::optional<std::string> readfrom(int fd, std::string& buf, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (auto nl = buf.find('\n'); nl != std::string::npos) {
        std::string line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || fd < 0) return std::nullopt;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buf.append(chunk, std::size_t(n));
    }
  }

  pid_t pid_ = 0;
  int out_ = -1, err_ = -1;
  std::string outbuf_, errbuf_;
  std::optional<int> code_;
};

// Polls cond every 10 ms until it holds or the time runs out.
template <class F>
bool eventually(F cond, double seconds = 5) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
