// Bitmap texts for the page. The browser's OpenGL emulation has neither raster positions
// nor GLUT's bitmap fonts, so the characters are drawn with a 10-pixel sans-serif font on a
// text layer laid over the canvas, at the raster position and in the raster colour.

#include "web/bitmap_text.h"

#include <GL/glut.h>
#include <emscripten.h>

#include "web/immediate_batch.h"

// The font handle GLUT_BITMAP_HELVETICA_10 names.
void* glutBitmapHelvetica10 = nullptr;

// Sets the raster position in window pixels (origin at the top left, as the page has it)
// and the raster colour; a position outside the view volume is invalid and draws nothing.
EM_JS(void, setTextRaster, (int valid, double x, double y, double r, double g, double b), {
  var text = Module.quelvantaText || (Module.quelvantaText = {runs : [], raster : null});
  text.raster = valid ? {x : x, y : y, colour : [ r, g, b ]} : null;
});

// One character at the raster position, which then moves on by the character's width.
EM_JS(void, drawTextCharacter, (int code), {
  var text = Module.quelvantaText;
  if (!text || !text.raster || !Module.textCanvas) return;
  var context = Module.textCanvas.getContext('2d');
  context.font = '10px sans-serif';
  var character = String.fromCharCode(code);
  var r = text.raster;
  text.runs.push({character : character, x : r.x, y : r.y, colour : r.colour});
  r.x += context.measureText(character).width;
});

EM_JS(void, presentTextLayer, (), {
  var canvas = Module.textCanvas;
  var text = Module.quelvantaText;
  if (!canvas) return;
  var context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!text) return;
  context.font = '10px sans-serif';
  context.textBaseline = 'alphabetic';
  for (var i = 0; i < text.runs.length; i++) {
    var run = text.runs[i];
    var c = run.colour;
    context.fillStyle =
        'rgb(' + Math.round(c[0] * 255) + ',' + Math.round(c[1] * 255) + ',' + Math.round(c[2] * 255) + ')';
    context.fillText(run.character, run.x, run.y);
  }
  text.runs = [];
});

extern "C" {

void glRasterPos2f(GLfloat x, GLfloat y) {
  GLfloat modelview[16];
  GLfloat projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // (x, y, 0, 1) through both matrices (column-major), then the perspective division.
  float eye[4];
  for (int row = 0; row < 4; row++)
    eye[row] = modelview[row] * x + modelview[4 + row] * y + modelview[12 + row];
  float clip[4];
  for (int row = 0; row < 4; row++) {
    clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                projection[12 + row] * eye[3];
  }
  const bool inside = clip[3] > 0.0f && clip[0] >= -clip[3] && clip[0] <= clip[3] && clip[1] >= -clip[3] &&
                      clip[1] <= clip[3] && clip[2] >= -clip[3] && clip[2] <= clip[3];
  const double ndcX = clip[0] / clip[3];
  const double ndcY = clip[1] / clip[3];
  const double windowX = viewport[0] + (ndcX + 1.0) * 0.5 * viewport[2];
  const double windowY = viewport[1] + (ndcY + 1.0) * 0.5 * viewport[3];
  const float* colour = currentColour();
  setTextRaster(inside ? 1 : 0, windowX, viewport[3] - windowY, colour[0], colour[1], colour[2]);
}

void glutBitmapCharacter(void* font, int character) {
  // The program's one font; any other is drawn in it too.
  (void)font;
  drawTextCharacter(character & 0xff);
}

}  // extern "C"

void presentBitmapTexts() { presentTextLayer(); }
