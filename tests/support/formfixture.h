// A headless form on a fake screen, with the program folder in a scratch
// folder so that the profiles of the panels on it land there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fakescreen.h"
#include "platform/fake/headlesswindow.h"
#include "platform/ui/form.h"
#include "support/fixturetree.h"
#include "util/texthelpers.h"

class formfixture : public ::testing::Test {
 protected:
  formfixture(std::string tag, int formwidth) : tag_(std::move(tag)), formwidth_(formwidth) {}

  void SetUp() override {
    useheadlessforms();
    tree_ = std::make_unique<tfixturetree>(tag_);
    dir = tree_->dir();
    // Set before the form is made, so that whatever the form looks up under the program folder
    // while it is built is already in the scratch folder.
    setprogrampath((dir / "quellix").string());
    form = std::make_unique<tform>(nullptr);
    form->SetBounds(100, 50, formwidth_, 80);
    form->AfterConstruction();
  }
  void TearDown() override {
    // The form goes first, while the program path and the folder still stand, so anything written
    // during its destruction lands there. The tree goes last because it deletes that folder.
    form.reset();
    setprogrampath("");
    tree_.reset();
  }

  // A panel on the form, before and after the end of its loading.
  template <typename T>
  T* newpanel(const std::string& name, int left = 10, int top = 20) {
    T* p = new T(form.get());
    p->setname(name);
    p->setParent(form.get());
    p->SetBounds(left, top, 73, 30);
    return p;
  }
  template <typename T>
  T* loadedpanel(const std::string& name, int left = 10, int top = 20) {
    // Name, parent and bounds are in place before loading ends. A test that has to change
    // something in between calls newpanel and then endloading itself.
    T* p = newpanel<T>(name, left, top);
    p->endloading();
    return p;
  }

  std::string profilefile(const std::string& name) const { return (dir / "profile" / ("profile_" + name)).string(); }
  std::string profiletext(const std::string& name) const {
    std::ifstream f(profilefile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The lines without their line ends.
  std::vector<std::string> profilelines(const std::string& name) const {
    std::ifstream f(profilefile(name));
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
      // getline takes off only the "\n", so "A=1\r\n" and "A=1\n" both give "A=1".
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  void writeprofile(const std::string& name, const std::string& text) const {
    // Made on demand, so a test can write a profile before any panel exists.
    std::filesystem::create_directories(dir / "profile");
    std::ofstream(profilefile(name), std::ios::binary) << text;
  }
  void writeprofilelines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    // The last line is ended too: {"A=1", "B=2"} becomes "A=1\r\nB=2\r\n", and an empty list gives
    // an empty file.
    for (const auto& l : lines) text += l + "\r\n";
    writeprofile(name, text);
  }

  tfakescreen screen;
  std::filesystem::path dir;
  std::unique_ptr<tform> form;

 private:
  std::string tag_;
  int formwidth_;
  std::unique_ptr<tfixturetree> tree_;
};
