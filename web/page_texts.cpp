#include "web/page_texts.h"

#include <emscripten.h>

#include <cstring>

// The text layer resized to the target and emptied; false while the picture's font has not
// loaded (the texts are then drawn in a fallback, and drawn again next frame).
EM_JS(int, clearTextLayer, (int width, int height, const char* family), {
  var canvas = Module.textCanvas;
  if (!canvas) return 1;
  if (canvas.width != width) canvas.width = width;
  if (canvas.height != height) canvas.height = height;
  var context = canvas.getContext('2d');
  if (!context) return 1;
  context.clearRect(0, 0, width, height);
  return !document.fonts || document.fonts.check('10px "' + UTF8ToString(family) + '"') ? 1 : 0;
});

EM_JS(void, drawTextRun,
      (const char* characters, double x, double y, double fontPixels, const char* family, double red,
       double green, double blue),
      {
        var canvas = Module.textCanvas;
        var context = canvas && canvas.getContext('2d');
        if (!context) return;
        context.font = fontPixels + 'px "' + UTF8ToString(family) + '", sans-serif';
        context.textBaseline = 'alphabetic';
        context.fillStyle = 'rgb(' + Math.round(red * 255) + ',' + Math.round(green * 255) + ',' +
                            Math.round(blue * 255) + ')';
        var text = UTF8ToString(characters);
        for (var i = 0; i < text.length; i++) {
          var character = text.charAt(i);
          context.fillText(character, x, y);
          x += context.measureText(character).width;
        }
      });

namespace {

// What the layer shows, to repaint it only when that changes.
struct PaintedTexts {
  bool valid = false;
  int32_t width = 0;
  int32_t height = 0;
  FrameText texts[frameTexts];
};
PaintedTexts painted;

}  // namespace

double pageScale(int32_t width, int32_t height) { return (width < height ? width : height) / 300.0; }

void paintPageTexts(const FrameDescription& frame, int32_t width, int32_t height) {
  if (painted.valid && painted.width == width && painted.height == height &&
      std::memcmp(painted.texts, frame.texts, sizeof painted.texts) == 0) {
    return;
  }
  const bool fontReady = clearTextLayer(width, height, pictureFontFamily) != 0;
  const double fontPixels = 10.0 * pageScale(width, height);
  for (const FrameText& text : frame.texts) {
    const float x = text.raster.x;
    const float y = text.raster.y;
    // The raster position is valid only inside the view volume.
    if (!(x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f)) continue;
    // The layer's rows run from the top.
    const double left = (static_cast<double>(x) + 1.0) * 0.5 * width;
    const double baseline = height - (static_cast<double>(y) + 1.0) * 0.5 * height;
    drawTextRun(text.characters, left, baseline, fontPixels, pictureFontFamily, text.colour.red,
                text.colour.green, text.colour.blue);
  }
  painted.valid = fontReady;
  painted.width = width;
  painted.height = height;
  std::memcpy(painted.texts, frame.texts, sizeof painted.texts);
}
