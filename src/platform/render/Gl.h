// OpenGL 3.3 core entry points. Mesa's libGL exports them, so we link to them directly.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
