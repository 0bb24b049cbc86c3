// dibtool: inspect and convert DIB/BMP files with the program's bitmap library.
//   dibtool info FILE
//   dibtool convert IN OUT --format 1|4|4rle|8|8rle|24 [--high-quality] [--mask-color RRGGBB]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/dibformat.h"
#include "platform/graphics/graphic.h"
#include "platform/os/files.h"
#include "platform/os/terminal.h"
#include "surface/bitmapex.h"

namespace {

// Printed by --help alone, on standard output. A mistake in the command line gets the one-line
// message of usageerror on standard error instead, so the two texts must name the same formats
// when one is added.
const char* usage =
    "usage: dibtool info FILE\n"
    "       dibtool convert IN OUT --format 1|4|4rle|8|8rle|24 [--high-quality] [--mask-color RRGGBB]\n";

const char* formatname(TDIBPixelFormat f) {
  switch (f) {
    case pf1Bit: return "pf1Bit";
    case pf4Bit: return "pf4Bit";
    case pf4BitRLE: return "pf4BitRLE";
    case pf8Bit: return "pf8Bit";
    case pf8BitRLE: return "pf8BitRLE";
    case pf24Bit: return "pf24Bit";
  }
  // Reached only by a value that is none of the six cases. A new pixel format needs a case here
  // and a spelling in parseformat.
  return "?";
}

const char* compressionname(std::uint32_t c) {
  switch (c) {
    case BI_RGB: return "none (BI_RGB)";
    case BI_RLE8: return "RLE8 (BI_RLE8)";
    case BI_RLE4: return "RLE4 (BI_RLE4)";
    default: return "unknown";
  }
}

// The progress bar goes to a terminal only (no escape codes in logs).
bool stderristerminal() { return isterminal(tstandardstream::error); }

// Returns the exit code as well as printing, so a handler can end with "return fail(...)". Code 1
// means the work failed, code 2 from usageerror means the command line was wrong.
int fail(const std::string& what) {
  std::fprintf(stderr, "dibtool: %s\n", what.c_str());
  return 1;
}

// A mistake in the command line: one line naming it; exit code 2.
int usageerror(const std::string& what) {
  std::fprintf(stderr, "dibtool: %s (dibtool --help shows the usage)\n", what.c_str());
  return 2;
}

// Why a file that ended early is no picture: nothing in it, no "BM" at its
// start (a text file), or a bitmap cut short.
std::string whyshort(const std::string& file) {
  std::error_code ec;
  // On an error file_size sets ec and returns a huge value, so a size that can't be read falls
  // through to the signature check instead of being called empty.
  if (std::filesystem::file_size(file, ec) == 0 && !ec) return file + ": the file is empty";
  char head[2] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(head, 2);
  // gcount covers both a file that didn't open and one of a single byte: either leaves fewer than
  // two bytes, and head must not be judged then.
  if (in.gcount() < 2 || head[0] != 'B' || head[1] != 'M') return file + ": not a DIB/BMP file (no \"BM\" signature)";
  return file + ": file is truncated";
}

// What exactly is malformed: the reader's own words for it.
std::string whymalformed(const std::string& file) {
  std::string content;
  try {
    if (readwholefile(file, content)) {
      tmemorydibreader in(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
      tdibcontent c;
      std::vector<std::uint8_t> room;
      // The reader asks for n bytes of pixel room through this callback. The vector outlives the
      // call, so the pointer returned stays valid while the pixels are read.
      readdibfile(in, c, [&](const tbitmapinfoheader&, std::size_t n) {
        room.assign(n, 0);
        return room.data();
      });
    }
  } catch (const EDIBFormatError& e) {
    // If the second reading succeeds or fails in some other way, the general message at the end is
    // used, so the caller gets a line in every case.
    return file + ": malformed or unsupported bitmap data (" + e.what() + ")";
  } catch (const std::exception&) {
  }
  return file + ": malformed or unsupported bitmap data";
}

// One line that says what went wrong, by the class of the library's exception.
template <class Fn>
int guarded(const std::string& file, Fn fn) {
  try {
    return fn();
  } catch (const EtbitmapexInvalidDIBFile&) {
    return fail(file + ": not a DIB/BMP file (no \"BM\" signature)");
  } catch (const EtbitmapexInvalidDIB&) {
    return fail(whymalformed(file));
  } catch (const EReadError&) {
    return fail(whyshort(file));
  } catch (const EFileUnreadable& e) {
    return fail(file + ": " + e.reason);
  } catch (const EFOpenError&) {
    return fail(file + ": cannot open the file (no such file)");
  } catch (const EFCreateError&) {
    return fail(file + ": cannot create the file");
  } catch (const EWriteError&) {
    return fail(file + ": cannot write the file (" + std::strerror(errno) + ")");
  } catch (const EtbitmapexCompressionFailed&) {
    return fail("cannot convert: the run-length encoding would be larger than the uncompressed image");
  } catch (const ERangeError&) {
    return fail("cannot convert: the image is too large for the high-quality reduction (over 40 000 001 pixels)");
  } catch (const EOutOfResources&) {
    return fail("cannot convert: out of memory for the pixels");
  } catch (const std::exception& e) {
    return fail(file + ": " + e.what());
  }
}

// What was printed must have reached its reader (a full disk, a closed pipe).
int flushed(int rc) {
  // printf only fills a buffer, so a write error may not show until the flush. ferror also catches
  // one that happened earlier, when the buffer was emptied on the way. Either turns a success into
  // exit code 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "dibtool: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return rc;
}

int info(const std::string& file) {
  return guarded(file, [&] {
    tbitmapex bmp;
    bmp.LoadFromFile(file);
    const auto& h = bmp.InternalDIB->descriptor.Header;
    std::printf("file:         %s\n", file.c_str());
    // A negative biHeight marks rows stored from the top down, so the sign is read from the raw
    // header.
    std::printf("size:         %d x %d (%s)\n", bmp.Width(), bmp.Height(), h.biHeight < 0 ? "top-down" : "bottom-up");
    std::printf("bit count:    %d\n", int(h.biBitCount));
    std::printf("compression:  %s\n", compressionname(h.biCompression));
    std::printf("colours:      %u\n", h.biClrUsed);
    std::printf("pixel format: %s\n", formatname(bmp.PixelFormat()));
    std::printf("image size:   %d bytes\n", bmp.ImageSize());
    return flushed(0);
  });
}

// Leaves f untouched when the name is unknown, so the caller must check the result before using
// it.
bool parseformat(const std::string& s, TDIBPixelFormat& f) {
  if (s == "1") f = pf1Bit;
  else if (s == "4") f = pf4Bit;
  else if (s == "4rle") f = pf4BitRLE;
  else if (s == "8") f = pf8Bit;
  else if (s == "8rle") f = pf8BitRLE;
  else if (s == "24") f = pf24Bit;
  else return false;
  return true;
}

bool parsecolour(const std::string& s, tcolor& c) {
  // strtoul alone would accept blanks, a sign or a "0x" prefix and stop quietly at a bad
  // character, so length and digits are checked first. Six digits also keep v within 24 bits.
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
  // FF8000 gives v >> 16 = 255, the middle byte 128 and the low byte 0, that is rgb(255, 128, 0).
  c = rgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
  return true;
}

// Checks the whole command line before touching a file, then loads, converts and saves. OUT is not
// opened until the conversion has succeeded, so a failed one leaves an existing OUT as it was.
int convert(int argc, char** argv) {
  std::string in, out, format;
  bool high = false, haveformat = false;
  tcolor mask = clWhite;
  // Starts at 2 because argv[1] is the command. Options and file names may be mixed in any order,
  // and the last of a repeated option wins.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--format" || a == "--mask-color") {
      if (i + 1 >= argc)
        return usageerror(a + (a == "--format" ? " needs a value: 1, 4, 4rle, 8, 8rle or 24" : " needs a value: RRGGBB"));
      const std::string v = argv[++i];
      if (a == "--format") {
        format = v;
        // Kept apart from the text so that an empty value is reported as a bad format, not as a
        // missing one.
        haveformat = true;
      } else if (!parsecolour(v, mask)) {
        return usageerror("bad --mask-color '" + v + "' (want RRGGBB)");
      }
    } else if (a == "--high-quality") {
      high = true;
    } else if (!a.empty() && a[0] == '-') {
      return usageerror("unknown option '" + a + "'");
    } else if (in.empty()) {
      in = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return usageerror("too many arguments: '" + a + "'");
    }
  }
  TDIBPixelFormat target{};
  if (in.empty()) return usageerror("convert needs IN, OUT and --format: IN is missing");
  if (out.empty()) return usageerror("convert needs IN, OUT and --format: OUT is missing");
  if (!haveformat) return usageerror("convert needs IN, OUT and --format: --format is missing");
  if (!parseformat(format, target)) return usageerror("bad --format '" + format + "' (want 1, 4, 4rle, 8, 8rle or 24)");

  tbitmapex bmp;
  // guarded returns 0 on success, so a nonzero rc is the exit code of a failure already reported.
  // Loading, converting and saving are guarded separately so that the message names IN for the
  // first two and OUT for the last.
  if (int rc = guarded(in, [&] {
        bmp.LoadFromFile(in);
        return 0;
      }))
    return rc;
  bmp.HighQuality = high;
  bmp.MaskColor = mask;
  const bool bar = stderristerminal();
  if (bar) {
    bmp.OnProgress = [](tobject*, tprogressstage stage, std::uint8_t percent, bool, const trect&, const std::string& msg) {
      // Relies on percent being 0 to 100, so that neither string length goes negative. At 45
      // percent, 45 * 40 / 100 = 18 marks are filled and 22 dots remain.
      const int width = 40, filled = percent * width / 100;
      // The carriage return draws each report over the one before. Only the ending stage moves to
      // a new line, so later messages don't land on the bar.
      std::fprintf(stderr, "\r%s [%s%s] %3d%%", msg.c_str(), std::string(std::size_t(filled), '#').c_str(),
                   std::string(std::size_t(width - filled), '.').c_str(), int(percent));
      if (stage == psEnding) std::fprintf(stderr, "\n");
      std::fflush(stderr);
    };
  }
  if (int rc = guarded(in, [&] {
        bmp.SetPixelFormat(target);
        return 0;
      }))
    return rc;
  return guarded(out, [&] {
    bmp.SaveToFile(out);
    return 0;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usageerror("a command is missing (info or convert)");
  const std::string command = argv[1];
  if (command == "info") {
    // The count in the message leaves out the program and the command: "info a b c" has argc 5 and
    // reports 3.
    if (argc != 3) return usageerror(argc < 3 ? "info needs a FILE" : "info takes one FILE, not " + std::to_string(argc - 2));
    if (argv[2][0] == '-') return usageerror(std::string("unknown option '") + argv[2] + "'");
    return info(argv[2]);
  }
  if (command == "convert") return convert(argc, argv);
  if (command == "--help" || command == "-h") {
    std::fputs(usage, stdout);
    return flushed(0);
  }
  return usageerror("unknown command '" + command + "'");
}
