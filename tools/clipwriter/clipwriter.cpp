// clipwriter OUT.avi FPS FRAME.bmp...
// Writes the frames, 24-bit uncompressed BMP files of one size, as an AVI
// clip: one video stream of uncompressed DIB frames, an index, no sound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Frame {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;  // bottom-up rows, each padded to 4 bytes
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

bool ReadFrame(const std::string& path, Frame* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return *error = path + ": not a BMP file", false;
  uint32_t offset = U32(b, 10);
  int32_t width = int32_t(U32(b, 18)), height = int32_t(U32(b, 22));
  if (U32(b, 14) < 40 || U16(b, 28) != 24 || U32(b, 30) != 0)
    return *error = path + ": not an uncompressed 24-bit BMP", false;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return *error = path + ": the frame must be bottom-up and at most 4096 pixels each way", false;
  size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  size_t size = stride * size_t(height);
  if (offset > b.size() || b.size() - offset < size) return *error = path + ": the pixel data is cut short", false;
  out->width = width;
  out->height = height;
  out->bits.assign(b.begin() + offset, b.begin() + offset + std::ptrdiff_t(size));
  return true;
}

class Writer {
public:
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void Put16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  // Starts a chunk (or a LIST with its type); End patches its size.
  size_t Begin(const char* tag, const char* listType = nullptr) {
    Tag(tag);
    size_t at = bytes.size();
    Put32(0);
    if (listType) Tag(listType);
    return at;
  }
  void End(size_t at) {
    uint32_t size = uint32_t(bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(size >> (8 * i));
    if (bytes.size() & 1) bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: clipwriter OUT.avi FPS FRAME.bmp...\n");
    return 2;
  }
  int fps = std::atoi(argv[2]);
  if (fps <= 0 || fps > 60) {
    std::fprintf(stderr, "clipwriter: FPS must be 1 to 60\n");
    return 2;
  }
  std::vector<Frame> frames;
  for (int i = 3; i < argc; ++i) {
    Frame f;
    std::string error;
    if (!ReadFrame(argv[i], &f, &error)) {
      std::fprintf(stderr, "clipwriter: %s\n", error.c_str());
      return 1;
    }
    if (!frames.empty() && (f.width != frames[0].width || f.height != frames[0].height)) {
      std::fprintf(stderr, "clipwriter: %s: every frame must have the first one's size\n", argv[i]);
      return 1;
    }
    frames.push_back(std::move(f));
  }
  const uint32_t w = uint32_t(frames[0].width), h = uint32_t(frames[0].height);
  const uint32_t frameSize = uint32_t(frames[0].bits.size());
  const uint32_t count = uint32_t(frames.size());

  Writer out;
  size_t riff = out.Begin("RIFF", "AVI ");
  size_t hdrl = out.Begin("LIST", "hdrl");
  size_t avih = out.Begin("avih");
  out.Put32(1000000u / uint32_t(fps));  // microseconds per frame
  out.Put32(frameSize * uint32_t(fps));  // maximum bytes per second
  out.Put32(0);                          // padding granularity
  out.Put32(0x10);                       // AVIF_HASINDEX
  out.Put32(count);
  out.Put32(0);  // initial frames
  out.Put32(1);  // streams
  out.Put32(frameSize);
  out.Put32(w);
  out.Put32(h);
  for (int i = 0; i < 4; ++i) out.Put32(0);
  out.End(avih);
  size_t strl = out.Begin("LIST", "strl");
  size_t strh = out.Begin("strh");
  out.Tag("vids");
  out.Tag("DIB ");
  out.Put32(0);  // flags
  out.Put16(0);  // priority
  out.Put16(0);  // language
  out.Put32(0);  // initial frames
  out.Put32(1);  // scale
  out.Put32(uint32_t(fps));
  out.Put32(0);  // start
  out.Put32(count);
  out.Put32(frameSize);
  out.Put32(0xFFFFFFFFu);  // quality: default
  out.Put32(0);            // sample size: frames vary
  out.Put16(0);
  out.Put16(0);
  out.Put16(uint16_t(w));
  out.Put16(uint16_t(h));
  out.End(strh);
  size_t strf = out.Begin("strf");
  out.Put32(40);
  out.Put32(w);
  out.Put32(h);
  out.Put16(1);
  out.Put16(24);
  out.Put32(0);  // BI_RGB
  out.Put32(frameSize);
  for (int i = 0; i < 4; ++i) out.Put32(0);
  out.End(strf);
  out.End(strl);
  out.End(hdrl);

  size_t movi = out.Begin("LIST", "movi");
  size_t moviData = movi + 4;  // index offsets count from the 'movi' type
  std::vector<uint32_t> offsets;
  for (const Frame& f : frames) {
    offsets.push_back(uint32_t(out.bytes.size() - moviData));
    size_t chunk = out.Begin("00db");
    out.bytes.insert(out.bytes.end(), f.bits.begin(), f.bits.end());
    out.End(chunk);
  }
  out.End(movi);
  size_t idx = out.Begin("idx1");
  for (uint32_t o : offsets) {
    out.Tag("00db");
    out.Put32(0x10);  // AVIIF_KEYFRAME
    out.Put32(o);
    out.Put32(frameSize);
  }
  out.End(idx);
  out.End(riff);

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.bytes.data(), 1, out.bytes.size(), f) != out.bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "clipwriter: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
