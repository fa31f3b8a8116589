#include "view/display.h"

#include <GL/glut.h>

#include <cstdio>

#include "frame/state.h"
#include "simulation/frame_state.h"
#include "simulation/landscape.h"
#include "view/frame_geometry.h"

void drawText(const char* text) {
  for (const char* c = text; *c != '\0'; c++) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
}

namespace {

void drawCurve() {
  glColor3f(0.0f, 0.0f, 0.0f);
  glBegin(GL_LINE_STRIP);
  for (int32_t k = -400 * wellCount; k < 400 * wellCount; k++) {
    const double x = ((static_cast<double>(wellCount) * 0.001) * wellSpacing) * static_cast<double>(k);
    evaluatePotential(x);
    glVertex3f(screenAbscissa(x), screenHeight(potentialSum), 0.0f);
  }
  glEnd();
}

// One disc on the curve, drawn as the core's loop stores the particle's gradient.
void drawParticle(int32_t i, double potential) {
  glPushMatrix();
  glTranslatef(screenAbscissa(positions[i]), screenHeight(potential), 0.0f);
  glutSolidSphere(0.015, 15, 15);
  glPopMatrix();
}

void drawParticles() {
  glColor3f(0.0f, 0.0f, 1.0f);
  storeGradients(drawParticle);
}

void drawHistogram() {
  glColor3f(0.0f, 0.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex3f(-0.8f, baseLineHeight, 0.0f);
  glVertex3f(0.8f, baseLineHeight, 0.0f);
  glEnd();
  glColor3f(0.0f, 1.0f, 0.0f);
  for (int32_t i = 0; i < barsDrawn; i++) {
    const float left = barLeft(i);
    const float right = barRight(i);
    const float top = barTop(histogram[i]);
    glBegin(GL_POLYGON);
    glVertex3f(left, baseLineHeight, 0.0f);
    glVertex3f(right, baseLineHeight, 0.0f);
    glVertex3f(right, top, 0.0f);
    glVertex3f(left, top, 0.0f);
    glEnd();
  }
}

// Each text: colour, formatting, raster position, characters. The colour comes before the
// raster position because the raster colour is taken when the position is set.
void drawTexts() {
  glColor3f(0.0f, 0.0f, 0.0f);
  std::snprintf(textBuffer, sizeof textBuffer, "%s", "Histograma");
  glRasterPos2f(0.5f, 0.9f);
  drawText(textBuffer);

  glColor3f(ratioTextRed, ratioTextGreen, 0.0f);
  std::snprintf(textBuffer, sizeof textBuffer, "%s", "Ruido/barrera=");
  glRasterPos2f(-0.9f, -0.7f);
  drawText(textBuffer);

  glColor3f(ratioTextRed, ratioTextGreen, 0.0f);
  std::snprintf(textBuffer, sizeof textBuffer, "%4.1f", noiseLevel / wellDepth);
  glRasterPos2f(-0.3f, -0.7f);
  drawText(textBuffer);
}

}  // namespace

void display() {
  glPushMatrix();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  drawCurve();
  drawParticles();
  drawHistogram();
  clearHistogram();
  updateRatioColour();
  drawTexts();
  glPopMatrix();
  glFlush();
  glutSwapBuffers();
}
