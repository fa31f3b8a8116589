#include "view/window_painter.h"

#include <GL/glut.h>

#include "view/disc_outline.h"

namespace {

void setColour(const FrameColour& c) { glColor3f(c.red, c.green, c.blue); }

void paintCurve(const FrameDescription& frame) {
  setColour(frame.curveColour);
  glBegin(GL_LINE_STRIP);
  for (int32_t k = 0; k < frame.curveVertexCount; k++) glVertex3f(frame.curve[k].x, frame.curve[k].y, 0.0f);
  glEnd();
}

// A software rasteriser may hold a frame's primitives until a flush and only then share the
// window's tiles among its threads (Mesa's llvmpipe does): one tile's primitives wait for one
// thread. A flush every so many discs has the discs drawn so far rasterised while the next
// ones are handed over, instead of all of them after the last. At 1024 wells every disc lies
// in the same tile, since the window spans 10240 units. A flush changes no pixel.
constexpr int32_t discsPerFlush = 125;

void paintDiscs(const FrameDescription& frame, DiscPainter paintDisc) {
  setColour(frame.discColour);
  for (int32_t i = 0; i < frame.discCount; i++) {
    glPushMatrix();
    glTranslatef(frame.discs[i].x, frame.discs[i].y, 0.0f);
    paintDisc();
    glPopMatrix();
    if ((i + 1) % discsPerFlush == 0) glFlush();
  }
}

void paintHistogram(const FrameDescription& frame) {
  setColour(frame.baseLineColour);
  glBegin(GL_LINES);
  for (const FramePoint& end : frame.baseLine) glVertex3f(end.x, end.y, 0.0f);
  glEnd();
  setColour(frame.barColour);
  for (const FrameBar& bar : frame.bars) {
    glBegin(GL_POLYGON);
    glVertex3f(bar.left, bar.bottom, 0.0f);
    glVertex3f(bar.right, bar.bottom, 0.0f);
    glVertex3f(bar.right, bar.top, 0.0f);
    glVertex3f(bar.left, bar.top, 0.0f);
    glEnd();
  }
}

// The colour comes before the raster position because the raster colour is taken when the
// position is set.
void paintTexts(const FrameDescription& frame) {
  for (const FrameText& text : frame.texts) {
    setColour(text.colour);
    glRasterPos2f(text.raster.x, text.raster.y);
    drawText(text.characters);
  }
}

}  // namespace

void paintDiscOutline() {
  const DiscOutline& outline = particleDiscOutline();
  glBegin(GL_TRIANGLE_FAN);
  for (int32_t i = 0; i < outline.count; i++) {
    const SphereVertex& v = outline.corners[i];
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}

void drawText(const char* text) {
  for (const char* c = text; *c != '\0'; c++) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
}

void paintFrame(const FrameDescription& frame, DiscPainter paintDisc) {
  // The frame draws under the identity in place of start-up's projection, and puts it back.
  glPushMatrix();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  paintCurve(frame);
  paintDiscs(frame, paintDisc);
  paintHistogram(frame);
  paintTexts(frame);
  glPopMatrix();
  glFlush();
}
