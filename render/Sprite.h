#pragma once
// Win32 only. Sprite: a picture (an 8-bit DibBitmap composed into memory, or
// a DeviceBitmap drawn to DCs) cut into a grid of frames, one of which shows
// at a position, on a layer, with one transparent colour; every change is
// told to its observer. TextSprite: a sprite whose picture is a TextBitmap
// drawn in a text colour over a background, optionally smoothed with a
// four-step ramp, with a shadow and a dotted focus frame (row 1).
#include <windows.h>

#include <cstdint>

#include "render/DeviceBitmap.h"

class DibBitmap;
class Sprite;
class TextBitmap;

// Event codes; of each pair the second is sent when the caller set its flag.
enum : uint16_t {
  kSpriteMoved = 1,
  kSpriteMovedFlagged = 2,
  kSpriteLayer = 4,
  kSpriteLayerFlagged = 8,
  kSpriteChanged = 16,
  kSpriteChangedFlagged = 32,
  kSpriteDestroyed = 64,
};

class SpriteObserver {
public:
  virtual ~SpriteObserver() = default;
  virtual void OnSpriteEvent(Sprite* sprite, uint16_t event, uint16_t serial, const RECT& rect,
                             const RECT* second) = 0;
};

class Sprite {
public:
  // Loads the picture (Sprite::LoadBitmap): 3 when it cannot be made, 10250
  // for a DIB sprite without an application palette.
  Sprite(StatusCode* status, uint16_t resourceId, int dib, uint8_t rows, uint8_t columns,
         COLORREF transparent, HMODULE module);
  Sprite();
  virtual ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  virtual void GetRect(RECT* rect) const;
  void GetFrameRect(RECT* rect) const;
  // Each gives 1 when something changed, and tells the observer.
  int MoveTo(int x, int y, int flag);
  int SetLayer(uint16_t layer, int flag);
  int SetFrame(uint8_t row, uint8_t column, int flag);
  int SetVisible(int visible, int flag);
  virtual void Invalidate(int flag);
  void SetObserver(SpriteObserver* observer) { observer_ = observer; }
  // 1 when point lies on a non-transparent pixel of that frame (255: current).
  int HitTest(POINT point, uint8_t row = 255, uint8_t column = 255);
  // The centre pixel of the current frame as PALETTERGB; 10250 and white for
  // a picture that is not a DibBitmap.
  COLORREF GetCentreColour(StatusCode* status);
  virtual void Draw(HDC dc, const RECT& clip, int transparent, int originX, int originY);
  virtual void DrawIntoDib(DibBitmap* target, const RECT& clip, int transparent, int offsetX,
                           int offsetY);
  // A DibBitmap picture becomes a DeviceBitmap of dc (3 when it cannot);
  // other pictures stay as they are.
  StatusCode ConvertToDeviceBitmap(HDC dc);

  uint16_t GetSerial() const { return serial_; }
  bool IsDib() const { return (flags_ & 1) != 0; }
  bool IsVisible() const { return (flags_ & 2) != 0; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  uint16_t GetLayer() const { return layer_; }
  int GetFrameWidth() const { return frameWidth_; }
  int GetFrameHeight() const { return frameHeight_; }
  uint8_t GetRow() const { return row_; }
  uint8_t GetColumn() const { return column_; }
  COLORREF GetTransparentColour() const { return transparent_; }
  DeviceBitmap* GetPicture() const { return picture_; }

protected:
  StatusCode LoadBitmap(uint16_t resourceId, int dib, HMODULE module);
  void Tell(uint16_t event, const RECT& rect, const RECT* second);
  DibBitmap* PictureAsDib() const;

  uint16_t flags_ = 3;
  DeviceBitmap* picture_ = nullptr;
  int x_ = 0;
  int y_ = 0;
  uint16_t layer_ = 0;
  uint8_t rows_ = 1;
  uint8_t columns_ = 1;
  uint8_t row_ = 0;
  uint8_t column_ = 0;
  uint16_t frameHeight_ = 0;
  uint16_t frameWidth_ = 0;
  COLORREF transparent_ = 0xFFFFFF;
  SpriteObserver* observer_ = nullptr;
  uint16_t serial_;
};

class TextSprite : public Sprite {
public:
  TextSprite(StatusCode* status, const char* text, const RECT& rect, HFONT font, UINT format,
             uint16_t textFlags, COLORREF background, int tabSize);
  TextSprite();
  ~TextSprite() override;

  // 3 when the text bitmap cannot be made, else the drawing's status.
  StatusCode SetText(const char* text, HFONT font, const RECT& rect, UINT format,
                     uint16_t textFlags, int tabSize, int fit);
  // SetText keeping the current row and column.
  StatusCode ReplaceText(const char* text, HFONT font, const RECT& rect, UINT format,
                         uint16_t textFlags, int tabSize, int fit);
  // Only with the keep-font flag and a kept font (else 10250).
  StatusCode UpdateText(const char* text, POINT position);
  int SetColours(COLORREF text, COLORREF background, int flag);
  int SetRamp(const uint8_t ramp[4], int flag);
  int SetShadow(COLORREF colour, const uint8_t* ramp, int offset, int flag);
  void SetKeepFont(int keep) { keepFont_ = keep; }
  void Draw(HDC dc, const RECT& clip, int transparent, int originX, int originY) override;
  void DrawIntoDib(DibBitmap* target, const RECT& clip, int transparent, int offsetX,
                   int offsetY) override;
  ColourPalette* GetBitmapPalette();
  TextBitmap* GetTextBitmap() const;
  COLORREF GetTextColour() const { return textColour_; }
  const uint8_t* GetTextRamp() const { return textRamp_; }

private:
  COLORREF textColour_ = 0;
  COLORREF shadowColour_ = 0xC0C0C0;
  COLORREF background_ = 0xFFFFFF;
  int rampOutdated_ = 1;
  uint8_t textRamp_[4] = {};
  uint8_t shadowRamp_[4] = {};
  int shadowOffset_ = 1;
  int keepFont_ = 0;
};
