// The uniforms every scene pass binds: the camera's, and the light's, fog's and ground's.
#include <algorithm>
#include <cmath>

#include "platform/render/gl_passes.h"

namespace platform {
namespace {

constexpr float kNoGroundLine = 1e6f;  // [Units: world units]

// Undoes the sRGB transfer curve: a straight slope up to 0.04045, a power of 2.4 above it. 0 and 1
// map to themselves, and 0.5 becomes about 0.214.
float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }
void SetVector3(GLint location, const Vector3& v) { glUniform3f(location, v.x, v.y, v.z); }

}  // namespace

// The program must already be in use: glUniform calls write to the current program, and the
// argument only supplies the locations.
void BindCamera(const Program& program, const CameraView& camera) {
    const Matrix4 viewProjection = camera.projection * camera.view;
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    // A location of -1 means the program has no such uniform. GL would ignore the upload anyway,
    // as it does for the other uniforms here; the test saves inverting the matrix.
    if (program.inverseViewProjection >= 0) {
        const Matrix4 inverse = glm::inverse(viewProjection);
        glUniformMatrix4fv(program.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
    }
    SetVector3(program.cameraPosition, camera.position);
    SetVector3(program.cameraForward, camera.forward);
}

void BindLighting(const Program& program, const DrawList& frame) {
    const LightingState& lighting = frame.lighting;
    glUniform1f(program.time, frame.time);
    SetVector3(program.lightDirection, lighting.lightDirection);
    SetColor3(program.lightColor, lighting.lightColor);
    SetColor3(program.ambient, lighting.ambient);
    SetColor3(program.fogColor, lighting.fogColor);
    const Color& f = lighting.fogColor;
    glUniform3f(program.fogLinear, SrgbToLinear(f.r), SrgbToLinear(f.g), SrgbToLinear(f.b));
    // The end is kept at least 0.001 beyond the start, so a fog range that is empty or reversed
    // still has a width: start 50 and end 50 are sent as 50 and 50.001. The third component is the
    // on/off switch.
    glUniform3f(program.fog, lighting.fogStart, std::max(lighting.fogEnd, lighting.fogStart + 1e-3f), lighting.fog ? 1.0f : 0.0f);
    // No lines: so far out that no ground reaches them.
    glUniform3f(program.ground, lighting.groundLineX > 0 ? lighting.groundLineX : kNoGroundLine, lighting.groundBands,
                lighting.groundTint);
    glUniform4f(program.floor, lighting.floorHeight, lighting.floorShade, lighting.floor ? 1.0f : 0.0f,
                lighting.floorFogLimit);
}

}  // namespace platform
