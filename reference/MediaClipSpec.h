#pragma once
// The option text of a reference page's video clip:
//   -F              the clip's option flag
//   -S w,h          its frame size (428 x 120 without it)
//   -M list,a1,b1,a2,b2,a3,b3;   a named list of up to three pairs (no file)
//   -X name:second  a name and a second name (the file name without one)
// then the clip file, the text's last word. A text without options is the
// file name as a whole. Options start at a '-' that begins the text or
// follows a blank.
//
// Clip names are data, not paths: IsPlainClipName accepts only a plain file
// name (no drive, folder, "..", or device name) ending in ".avi".
#include <cstdint>
#include <string>

#include "foundation/Status.h"

class MediaClipSpec {
public:
  MediaClipSpec() = default;

  // 0; 10250 for a malformed S or M option and for a second parse.
  StatusCode Parse(const char* text);

  void GetFrameSize(int* width, int* height) const {
    *width = width_;
    *height = height_;
  }
  int HasOptionF() const { return optionF_; }
  // Null where the text gave none.
  const char* GetFileName() const { return file_.empty() ? nullptr : file_.c_str(); }
  const char* GetListName() const { return hasList_ ? list_.c_str() : nullptr; }
  const char* GetName() const { return hasName_ ? name_.c_str() : nullptr; }
  const char* GetSecondName() const { return second_.empty() ? nullptr : second_.c_str(); }
  // Pair i (0-2): null when the list has fewer pairs.
  const char* GetPairFirst(int i) const { return i >= 0 && i < pairs_ ? firsts_[i].c_str() : nullptr; }
  const char* GetPairSecond(int i) const { return i >= 0 && i < pairs_ ? seconds_[i].c_str() : nullptr; }
  int GetPairCount() const { return pairs_; }

private:
  bool parsed_ = false;
  int optionF_ = 0;
  int width_ = 428, height_ = 120;
  std::string file_, list_, name_, second_;
  bool hasList_ = false, hasName_ = false;
  std::string firsts_[3], seconds_[3];
  int pairs_ = 0;
};

// 1 for a plain clip file name: letters, digits, blanks, '_', '-' and '.',
// no "..", not an MS-DOS device name, ending in ".avi" (any case).
int IsPlainClipName(const char* name);
