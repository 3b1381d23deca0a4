#pragma once
// Helpers for the component tests: file images with a hand-made component
// section, and a round trip of a handle's components through a saved image.
#include <string>
#include <vector>

#include "document/DocumentBytes.h"
#include "document/tests/DocumentFixture.h"

// A fresh scratch document path for each call.
inline std::string ScratchPath() {
  static int n = 0;
  // Named after the running test, so test programs run side by side never share one.
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string base = t ? std::string(t->test_suite_name()) + "_" + t->name() : "components";
  std::string p = TestPath((base + "_" + std::to_string(++n) + ".doc").c_str());
  RemoveHostFile(p);
  return p;
}

// One component record: 0xCC, name length, name, body.
inline std::vector<uint8_t> ComponentRecord(const std::string& name, const std::vector<uint8_t>& body,
                                            uint8_t tag = 0xCC) {
  std::vector<uint8_t> r;
  r.push_back(tag);
  r.push_back(static_cast<uint8_t>(name.size()));
  r.insert(r.end(), name.begin(), name.end());
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// A component block holding the records, marks around each.
inline std::vector<uint8_t> ComponentBlock(const std::vector<std::vector<uint8_t>>& records) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(2 * records.size()));
  uint32_t at = static_cast<uint32_t>(2 + 8 * records.size());
  for (const auto& r : records) {
    w.U32(at);
    at += static_cast<uint32_t>(r.size());
    w.U32(at);
  }
  for (const auto& r : records) w.Bytes(r.data(), r.size());
  return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

// A document file image without returns whose component section body is given.
inline std::vector<uint8_t> ImageWithComponents(const std::vector<uint8_t>& body) {
  ByteWriter w;
  w.Bytes("TDOC", 4);
  w.U16(0x0102);
  w.U16(2);
  w.U32(0);
  w.Bytes("TAXDESK ", 8);
  w.U16(1);
  w.U8(95);
  w.U8(69);
  w.U16(0);
  const uint8_t index[2] = {0, 0};
  w.U8(0xC7);
  w.U8(0);
  w.U32(2);
  w.Bytes(index, 2);
  w.U32(DocumentCrc32(index, 2));
  w.U8(0xCD);
  w.U8(0);
  w.U32(static_cast<uint32_t>(body.size()));
  w.Bytes(body.data(), body.size());
  w.U32(DocumentCrc32(body.data(), body.size()));
  w.U8(0xC1);
  w.U8(0xC1);
  return std::vector<uint8_t>(w.Data(), w.Data() + w.Size());
}

inline std::vector<uint8_t> Be16(std::initializer_list<uint16_t> values) {
  std::vector<uint8_t> b;
  for (uint16_t v : values) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
  return b;
}

// Saves the fixture's returns and components to an image and reads it into a
// second handle of a fresh set (returns read too).
struct Reloaded {
  explicit Reloaded(DocFixture& from) : to(ScratchPath()) {
    ByteWriter out;
    EXPECT_EQ(from.file->BuildImage(from.file->GetReturnList(), nullptr, 0, out), kStatusOk);
    image.assign(out.Data(), out.Data() + out.Size());
    loadStatus = to.file->ParseImage(image.data(), image.size(), true);
    for (const ReturnIndexEntry& e : to.file->GetReturnIndex()) {
      StatusCode st = to.file->ReadReturn(&e);
      if (st && !loadStatus) loadStatus = st;
    }
  }
  DocFixture to;
  std::vector<uint8_t> image;
  StatusCode loadStatus = kStatusOk;
};
