// A headless form on a fake screen, with the program folder in a scratch
// directory so that panel profiles land there.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gauge/gaugepanel.h"
#include "platform/graphics/bitmap.h"
#include "platform/fake/fakescreen.h"
#include "platform/fake/headlesswindow.h"
#include "platform/ui/form.h"
#include "util/texthelpers.h"

// Counts the composing paints and image rebuilds of a panel.
class tcountingpanel : public tgaugepanel {
 public:
  using tgaugepanel::tgaugepanel;
  void Paint() override {
    ++calls;
    if (!UpdateLock() && Visible() && !loading()) ++paints;
    tgaugepanel::Paint();
  }
  void RebuildImages() override {
    ++rebuilds;
    tgaugepanel::RebuildImages();
  }
  using tgaugepanel::CachedOrigin;
  int paints = 0, rebuilds = 0;
  int calls = 0;  // also those that draw nothing
};

inline tcolor pixelat(const tpixelview& v, int x, int y) {
  const std::uint8_t* p = v.row(y) + x * (v.bitcount / 8);
  return rgb(p[2], p[1], p[0]);
}

class gaugefixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useheadlessforms();
    dir = std::filesystem::temp_directory_path() /
          ("quellix-gauge-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setprogrampath((dir / "quellix").string());
    form = std::make_unique<tform>(nullptr);
    form->SetBounds(100, 50, 300, 80);
    form->AfterConstruction();
  }
  void TearDown() override {
    form.reset();
    setprogrampath("");
    std::filesystem::remove_all(dir);
  }

  // A panel on the form, before and after the end of its loading.
  template <typename T = tcountingpanel>
  T* newpanel(const std::string& name, int left = 10, int top = 20) {
    T* p = new T(form.get());
    p->setname(name);
    p->setParent(form.get());
    p->SetBounds(left, top, 73, 30);
    return p;
  }
  template <typename T = tcountingpanel>
  T* loadedpanel(const std::string& name, int left = 10, int top = 20) {
    T* p = newpanel<T>(name, left, top);
    p->endloading();
    return p;
  }

  std::string profilefile(const std::string& name) const {
    return (dir / "profile" / ("profile_" + name)).string();
  }
  std::vector<std::string> profilelines(const std::string& name) const {
    std::ifstream f(profilefile(name));
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  void writeprofile(const std::string& name, const std::vector<std::string>& lines) const {
    std::filesystem::create_directories(dir / "profile");
    std::ofstream f(profilefile(name), std::ios::binary);
    for (const auto& l : lines) f << l << "\r\n";
  }

  // The panel's picture as it stands on the form.
  tcolor onform(const tgaugepanel& p, int x, int y) {
    return pixelat(form->ClientView(), p.Left() + x, p.Top() + y);
  }

  tfakescreen screen;
  std::filesystem::path dir;
  std::unique_ptr<tform> form;
};
