/*
 * Turns the scalable faces that fontconfig reports into a sorted list of family names without
 * duplicates. One function makes a record for each face, with a Latin flag tested against the
 * face's character set; the other merges such records under a case-folded key and filters them.
 * They share no state, so the merge works on records from any source.
 */
#include "platform/fonts/fontlist.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>

#include "platform/fonts/fontengine.h"

namespace {
std::string folded(const std::string& s) {
  std::string f = s;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return f;
}
}  // namespace

std::vector<std::string> fontfamilylist(const std::vector<tfontfamilyinfo>& faces, bool latinonly) {
  // Folded name -> (name as first seen, Latin).
  std::map<std::string, std::pair<std::string, bool>> families;
  for (const auto& f : faces) {
    if (f.family.empty() || f.family[0] == '.') continue;
    // The first face fixes the spelling shown: "Arial" followed by "ARIAL" gives one entry,
    // "Arial", and later faces can only turn its Latin flag on.
    auto [it, added] = families.try_emplace(folded(f.family), f.family, f.latin);
    if (!added) it->second.second = it->second.second || f.latin;
  }
  std::vector<std::string> out;
  for (const auto& [key, entry] : families)
    if (!latinonly || entry.second) out.push_back(entry.first);
  return out;
}

std::vector<tfontfamilyinfo> installedfontfaces() {
  std::vector<tfontfamilyinfo> out;
  if (!draw::usefontconfig()) return out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      // The string belongs to the pattern, so it is copied here, before FcFontSetDestroy frees it.
      tfontfamilyinfo info{reinterpret_cast<const char*>(family), false};
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch && charset) {
        info.latin = true;
        // One missing character from 0x20 to 0x7E clears the flag and ends the loop.
        for (FcChar32 c = 0x20; c < 0x7F && info.latin; ++c) info.latin = FcCharSetHasChar(charset, c);
      }
      out.push_back(std::move(info));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return out;
}
