// The main window built from a fuzzed profile of its own and of one of its
// panels, then sent a fuzzed series of family messages, with the timers'
// work in between, all on the headless doubles. The input: the panel's
// number, the window's profile up to a NUL, the panel's profile up to a NUL,
// then steps of nine bytes: what (a family message, a tick of one of the
// timers, or time passing) and two 32-bit words.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "gauge/gaugepanel.h"
#include "platform/fake/headlesswindow.h"
#include "platform/os/process.h"
#include "platform/os/programpath.h"
#include "platform/ui/application.h"
#include "shell/_mainform.h"
#include "support/maindoubles.h"
#include "surface/surfaceblock.h"
#include "util/systemhelpers.h"
#include "util/texthelpers.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* panelnames[Tmainform::panelcount] = {
    "fpspanel",          "passedtimepanel",          "batteryrestpanel",      "cpuloadpanel",
    "pagefaultcountpanel", "threadcountpanel",       "freesystemresourcepanel", "freegdiresourcepanel",
    "freeuserresourcepanel", "allocatedmemorysizepanel", "swapfilesizepanel", "freememorysizepanel",
    "diskcachesizepanel"};
constexpr unsigned messages[] = {FM_RESTARTSOURCES,   FM_TERMINATE,          FM_LOGLINE,          FM_CONNECTLOG,
                                 FM_TERVOHOSTCHANGED, FM_HARLUNEHOSTCHANGED, FM_RECAPTURE,        FM_SURFACECREATED,
                                 FM_SURFACERELEASED,  FM_SURFACEMOVED,       FM_SURFACEACTIVATE,  FM_SURFACETOGGLELABEL,
                                 FM_SURFACESHOWLABEL};

const fs::path& folder() {
  static const fs::path f = [] {
    // Apart from any family running on this machine.
    setenvironmentvariable("VANTOR_NAMESPACE", "fuzz" + std::to_string(currentprocessid()));
    useheadlessforms();
    fs::path p = fs::temp_directory_path() / ("quellix-fuzz-main-" + std::to_string(std::random_device{}()));
    fs::create_directories(p / "profile");
    setprogrampath((p / "quellix").string());
    setcommandline(0, nullptr);
    return p;
  }();
  return f;
}

std::string_view cut(std::string_view& rest) {
  const std::size_t at = rest.find('\0');
  const std::string_view head = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
  return head;
}

void writeprofile(const std::string& name, std::string_view text) {
  std::ofstream(folder() / "profile" / ("profile_" + name), std::ios::binary | std::ios::trunc)
      .write(text.data(), std::streamsize(text.size()));
}

std::uint32_t word(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
}  // namespace

// fontconfig keeps its configuration behind offsets rather than pointers, which
// the leak checker cannot follow: what it parses at start looks lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const fs::path& dir = folder();
  fs::remove_all(dir / "profile");
  fs::create_directories(dir / "profile");
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  writeprofile("mainform", cut(rest));
  writeprofile(panelnames[data[0] % Tmainform::panelcount], cut(rest));

  tmaindoubles doubles;
  {
    auto form = std::make_unique<Tmainform>(nullptr);
    application()->CreateForm(form.get());
    const auto* steps = reinterpret_cast<const std::uint8_t*>(rest.data());
    for (std::size_t i = 0; i + 9 <= rest.size(); i += 9) {
      const unsigned what = steps[i];
      const std::uint32_t w = word(steps + i + 1), l = word(steps + i + 5);
      if (what < std::size(messages)) {
        doubles.ws.sendmessage(form->Handle(), messages[what], std::uintptr_t(w), std::intptr_t(std::int32_t(l)));
      } else if (what < std::size(messages) + 3) {
        // A reading of the panel's own figure changes between ticks.
        doubles.sys.stats.set("KERNEL\\CPUUsage", std::int64_t(std::int32_t(w)) % 120);
        doubles.sys.stats.set("VMM\\cpgFree", std::int64_t(l) * 4096);
        if (what == std::size(messages)) form->panelcontroltimerTimer(form.get());
        else if (what == std::size(messages) + 1) form->slowpanelcontroltimerTimer(form.get());
        else form->systemtimerTimer(form.get());
      } else {
        doubles.loop.advance(w % 2000);
      }
    }
  }
  finalizesystemhelpers();
  application()->ProcessMessages();
  return 0;
}
