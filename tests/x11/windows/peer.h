// Another X client in a process of its own, driven by one-line commands:
//   create NAME MAPPED CAPTION...   -> "ID"     (a top-level window)
//   transient NAME OWNER            -> "ok"     (WM_TRANSIENT_FOR)
//   oldname NAME HEX                -> "ok"     (only WM_NAME, Latin-1 bytes in hex)
//   map NAME | unmap NAME | destroy NAME -> "ok"
//   send ID MSG WPARAM LPARAM       -> "ok"     (a family message to any window)
//   quit
// A family message to one of its windows sets that window's caption to
// "got MSG WPARAM LPARAM", so the sender can see it arrived.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "platform/x11/xmessage.h"

// Forks a child with its own X connection that runs serve(), while the parent keeps one pipe for
// commands and one for answers. command() writes a line and then blocks for a one-line answer; the
// child syncs with the X server before it answers, so the effect is in place when the call
// returns. The child finds its windows by name in a map, so a name has to be created before
// another command uses it. The destructor and crash() both kill and reap the child.
class tpeer {
 public:
  tpeer() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      serve(down[0], up[1]);
      // _exit skips the exit handlers and static destructors the child inherited from the test
      // program.
      _exit(0);
    }
    // With the parent's copy of the write end closed, command() gets end of file instead of
    // hanging when the child dies.
    close(down[0]);
    close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~tpeer() {
    // After crash() pid_ is 0, and kill(0, ...) would signal the caller's whole process group.
    if (pid_ > 0) {
      command("quit", false);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(to_);
    close(from_);
  }
  tpeer(const tpeer&) = delete;
  tpeer& operator=(const tpeer&) = delete;

  pid_t pid() const { return pid_; }

  // Returns an empty string if the write fails or the child ends before answering. With wait false
  // an answer would stay in the pipe and be taken for the next command's, which is why only
  // "quit", which has none, is sent that way.
  std::string command(const std::string& line, bool wait = true) {
    std::string l = line + "\n";
    if (write(to_, l.data(), l.size()) != ssize_t(l.size())) return {};
    if (!wait) return {};
    std::string reply;
    char c;
    while (read(from_, &c, 1) == 1 && c != '\n') reply += c;
    return reply;
  }
  unsigned long create(const std::string& name, bool mapped, const std::string& caption) {
    // The caption goes last because it may hold spaces. An empty answer makes stoul throw.
    return std::stoul(command("create " + name + " " + (mapped ? "1 " : "0 ") + caption));
  }
  // Ends the process at once, as a crash would: the server destroys its windows.
  void crash() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  static void setcaption(Display* d, Window w, const std::string& caption) {
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
    XStoreName(d, w, caption.c_str());
  }

  static void serve(int in, int out) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) _exit(1);
    Atom message = XInternAtom(d, "_VANTOR_MESSAGE", False);
    std::map<std::string, Window> windows;
    std::string pending;
    auto reply = [&](const std::string& s) {
      std::string l = s + "\n";
      if (write(out, l.data(), l.size()) < 0) _exit(1);
    };
    for (;;) {
      // Xlib may have queued events while it waited in XSync; the socket does not signal those, so
      // the queue is emptied before poll, whose timeout bounds the delay.
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ClientMessage && e.xclient.message_type == message) {
          std::string got = "got " + std::to_string(e.xclient.data.l[0]) + " " +
                            std::to_string(e.xclient.data.l[1]) + " " + std::to_string(e.xclient.data.l[2]);
          setcaption(d, e.xclient.window, got);
          XFlush(d);
        }
      }
      pollfd fds[2] = {{in, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
      poll(fds, 2, 100);
      // A closed pipe may report only POLLHUP; read then returns 0 and the child exits.
      if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
      char buf[512];
      ssize_t n = read(in, buf, sizeof buf);
      if (n <= 0) _exit(0);
      pending.append(buf, std::size_t(n));
      // One read may bring several commands or part of one; an unfinished line stays in pending.
      for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::istringstream cmd(pending.substr(0, nl));
        pending.erase(0, nl + 1);
        std::string verb, name;
        cmd >> verb;
        if (verb == "quit") _exit(0);
        if (verb == "create") {
          int mapped = 0;
          cmd >> name >> mapped;
          std::string caption;
          std::getline(cmd >> std::ws, caption);
          Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 120, 40, 0, 0, 0xFFFFFF);
          // Xlib takes format 32 data as an array of long, even where long has 64 bits.
          long pid = getpid();
          XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&pid), 1);
          setcaption(d, w, caption);
          if (mapped) XMapWindow(d, w);
          XSync(d, False);
          windows[name] = w;
          reply(std::to_string(w));
        } else if (verb == "transient") {
          std::string owner;
          cmd >> name >> owner;
          XSetTransientForHint(d, windows[name], windows[owner]);
          XSync(d, False);
          reply("ok");
        } else if (verb == "oldname") {
          std::string hex, bytes;
          cmd >> name >> hex;
          // Two digits make one byte: 636166E9 gives 63 61 66 E9. An odd last digit is dropped.
          for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
          XDeleteProperty(d, windows[name], XInternAtom(d, "_NET_WM_NAME", False));
          XStoreName(d, windows[name], bytes.c_str());
          XSync(d, False);
          reply("ok");
        } else if (verb == "map" || verb == "unmap" || verb == "destroy") {
          cmd >> name;
          if (verb == "map") XMapWindow(d, windows[name]);
          // Withdrawing also sends the root a synthetic UnmapNotify, so the window manager lets go
          // of an iconified window too.
          if (verb == "unmap") XWithdrawWindow(d, windows[name], DefaultScreen(d));
          if (verb == "destroy") XDestroyWindow(d, windows[name]);
          XSync(d, False);
          reply("ok");
        } else if (verb == "send") {
          unsigned long target = 0;
          long msg = 0, wparam = 0, lparam = 0;
          cmd >> target >> msg >> wparam >> lparam;
          XEvent e = clientmessage(target, message, {msg, wparam, lparam});
          // With an empty event mask the event goes to the client that created the window,
          // whatever it selected.
          XSendEvent(d, target, False, NoEventMask, &e);
          XSync(d, False);
          reply("ok");
        }
      }
    }
  }

  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
};
