// What the GL renderer puts on the screen, read back from small offscreen scenes: the sky,
// where a box lands, per-renderer colours, fill amounts and text.
#include <gtest/gtest.h>

#include "gl_fixture.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;
using test::NearColor;

// Sky and red lie far apart in green, 0.85 against 0.34, which is why several tests below compare
// that channel to tell fog from surface.
const Color kSky(0.66f, 0.85f, 0.92f, 1);
const Color kRed(0.92f, 0.34f, 0.34f, 1);

class RenderPixels : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the
        // set-up would go on with no renderer in place.
        if (IsSkipped()) return;
        GameObject* eye = GameObject::Create("Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        camera = eye->AddComponent<platform::Camera>();
        // The fog colour is also what the camera clears to, so a pixel that nothing covers reads
        // as kSky.
        platform::RenderSettings::SetFogColor(kSky);
    }
    // The mesh is one unit wide, so a box at depth z has its front face at z - 0.5, or at z - s /
    // 2 once scaled by s. The tests rely on this when they choose points to sample.
    platform::MeshRenderer* Box(const Vector3& at, platform::MaterialRef material) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition(at);
        auto* renderer = box->AddComponent<platform::MeshRenderer>();
        renderer->SetMesh(platform::FindPrimitiveMesh("box"));
        renderer->SetSharedMaterial(std::move(material));
        return renderer;
    }
    // With lighting off, the material's colour reaches the picture unchanged and can be compared
    // directly with NearColor.
    static platform::MaterialRef Unlit(const Color& color) {
        auto material = std::make_shared<platform::Material>("Flat", color);
        material->SetLit(false);
        return material;
    }
    // Goes through the camera's own conversion and drops the depth, so a test names a point in the
    // world and reads the pixel where the camera says it lands. Rows count from the bottom, so a
    // higher point has a larger y.
    Vector2 OnScreen(const Vector3& world) const { return Vector2(camera->WorldToScreenPoint(world)); }
    static Color At(const platform::Pixels& pixels, Vector2 point) {
        return pixels.At(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // Stays null when the set-up is skipped, and then the test body does not run.
    platform::Camera* camera = nullptr;
};

TEST_F(RenderPixels, TheSkyIsTheFogColourAndFollowsItWhenGameCodeChangesIt) {
    platform::Pixels pixels = Draw();
    // Two opposite corners and the middle of the 96 x 160 picture, so a clear that covered part of
    // the target would be noticed.
    for (const Vector2 point : {Vector2(1, 1), Vector2(48, 80), Vector2(94, 158)}) EXPECT_TRUE(NearColor(At(pixels, point), kSky));
    const Color dusk(0.97f, 0.76f, 0.76f, 1);
    platform::RenderSettings::SetFogColor(dusk);
    pixels = Draw();
    EXPECT_TRUE(NearColor(At(pixels, {48, 80}), dusk));
}

TEST_F(RenderPixels, ARedBoxIsDrawnWhereTheCameraConversionsSayAndNowhereElse) {
    const Vector3 where(1.5f, -2, 12);
    Box(where, Unlit(kRed));
    const platform::Pixels pixels = Draw();
    EXPECT_TRUE(NearColor(At(pixels, OnScreen(where)), kRed)) << "the box's centre";
    // The offset lies on the front face, 0.1 inside the half width of 0.5. The next point, at 0.8,
    // is 0.3 beyond the side.
    EXPECT_TRUE(NearColor(At(pixels, OnScreen(where + Vector3(0.4f, 0.4f, -0.5f))), kRed)) << "near its front corner";
    EXPECT_TRUE(NearColor(At(pixels, OnScreen(where + Vector3(0.8f, 0, -0.5f))), kSky)) << "just past its edge";
    // Both x and y are negated, so a picture flipped both ways would show the red here.
    EXPECT_TRUE(NearColor(At(pixels, OnScreen({-1.5f, 2, 12})), kSky)) << "the mirrored point";
}

TEST_F(RenderPixels, LitFacesAreShadedAndFarOnesMeltIntoTheFog) {
    auto material = std::make_shared<platform::Material>("Lit", kRed);
    Box({-1.5f, -1.5f, 8}, material);
    // One unit covers about 140 / depth pixels in this picture. At depth 144 an unscaled box would
    // be a single pixel wide, so it is enlarged to 12 units, which gives about 12 pixels to
    // sample.
    platform::MeshRenderer* far = Box({0, 0, 150}, material);
    far->transform()->SetLocalScale(Vector3(12));
    const platform::Pixels pixels = Draw();
    const Color near = At(pixels, OnScreen({-1.5f, -1.5f, 7.5f}));
    EXPECT_GT(near.r, near.g + 0.2f) << "still red when lit";
    EXPECT_FALSE(NearColor(near, kRed, 0.01f)) << "light changes the flat colour";
    const Color foggy = At(pixels, OnScreen({3, 3, 144}));
    // Compares how far each surface's green is from the sky's. The far box must have lost more
    // than 70 percent of the difference that the near one shows.
    EXPECT_LT(std::abs(foggy.g - kSky.g), std::abs(near.g - kSky.g) * 0.3f) << "150 units away is mostly fog";
}

TEST_F(RenderPixels, AFogLimitKeepsAFarSurfaceOffTheFogColour) {
    auto limited = std::make_shared<platform::Material>("Far", kRed);
    limited->SetFogLimit(0.5f);
    // At 12 units wide the two boxes overlap for x between -2 and 2. Each is therefore sampled at
    // its own centre, x = -4 and x = 4, on the front faces at depth 200 - 6 = 194.
    Box({-4, 0, 200}, limited)->transform()->SetLocalScale(Vector3(12));
    Box({4, 0, 200}, std::make_shared<platform::Material>("Lit", kRed))->transform()->SetLocalScale(Vector3(12));
    const platform::Pixels pixels = Draw();
    const Color kept = At(pixels, OnScreen({-4, 0, 194})), gone = At(pixels, OnScreen({4, 0, 194}));
    EXPECT_TRUE(NearColor(gone, kSky)) << "past the fog's end a surface is the fog colour";
    // With half of the red kept, green would be about (0.34 + 0.85) / 2 = 0.6 before any shading,
    // well below the 0.75 allowed here.
    EXPECT_LT(kept.g, kSky.g - 0.1f) << "one that the fog covers by half at most still shows its red";
}

TEST_F(RenderPixels, TheFloorBelowTheWorldShowsWhereNothingElseIsAndMeltsIntoTheSky) {
    platform::RenderSettingsState& settings = platform::RenderSystem::Current().settings();
    // Drawn before the settings change below. The reference above is to the live settings, so
    // turning the floor on affects the next frame.
    const Color before = At(Draw(), {48, 10});
    settings.floor = true;
    settings.floorHeight = -6;
    settings.floorShade = 0.5f;
    settings.floorFogLimit = 0.5f;
    Box({0, -2, 12}, Unlit(kRed));
    const platform::Pixels pixels = Draw();
    EXPECT_TRUE(NearColor(before, kSky)) << "no floor until the settings ask for one";
    // The camera looks level, so the horizon is at the middle row, 80. Row 10 looks down and meets
    // a floor 6 units below about 12 units ahead, while row 150 looks up past the horizon.
    const Color floor = At(pixels, {48, 10}), sky = At(pixels, {48, 150});
    EXPECT_LT(floor.g, kSky.g - 0.05f) << "below: the floor, a shade darker than the fog";
    EXPECT_TRUE(NearColor(sky, kSky)) << "above the horizon: the sky";
    EXPECT_TRUE(NearColor(At(pixels, OnScreen({0, -2, 12})), kRed)) << "the world is drawn over it";
}

TEST_F(RenderPixels, AWhiteSurfaceInFullSunStaysUnderWhiteAndItsFacesDiffer) {
    // Below the eye, so its top and its front (toward the camera) are both in view.
    platform::MeshRenderer* slab = Box({0, -3, 10}, std::make_shared<platform::Material>("White", Color(1, 1, 1, 1)));
    // Four units wide, the slab has its top at -3 + 2 = -1 and its front at 10 - 2 = 8, the planes
    // on which the two samples lie.
    slab->transform()->SetLocalScale(Vector3(4));
    const platform::Pixels pixels = Draw();
    // The top is seen at a very flat angle. Its edges at depths 8 and 12 are about 17.5 and 11.7
    // pixels below the horizon, so it is some six rows high and the sample has little room to
    // move.
    const Color top = At(pixels, OnScreen({0, -1, 10.5f}));
    const Color front = At(pixels, OnScreen({0, -3, 8}));
    for (const float channel : {top.r, top.g, top.b}) {
        // At 8 bits, 254 / 255 is already 0.996, so a channel passes at 253 or less.
        EXPECT_LT(channel, 0.995f) << "the lit top is not clipped to white";
        EXPECT_GT(channel, 0.85f) << "and still reads as white";
    }
    EXPECT_LT(front.g, top.g - 0.1f) << "the face turned from the sun is clearly darker";
}

TEST_F(RenderPixels, TheRunnerShowsThroughWhatCoversHimAndIsHimselfWhereNothingDoes) {
    const Color blue(0.18f, 0.5f, 0.93f, 1);
    auto runner = std::make_shared<platform::Material>("Runner", blue);
    runner->SetSurface(platform::Surface::Rim);
    // The two boxes share one Rim material and differ in what stands before them: this one is in
    // the open, the next has the red box two units nearer the camera.
    Box({-1, 0, 12}, runner);
    Box({1.2f, 0, 12}, runner);
    Box({1.2f, 0, 10}, Unlit(kRed));  // a rider in front of the second one
    const platform::Pixels pixels = Draw();
    const Color free = At(pixels, OnScreen({-1, 0, 11.5f}));
    EXPECT_GT(free.b, free.r + 0.3f) << "blue where nothing covers him";
    const Color covered = At(pixels, OnScreen({1.2f, 0, 9.5f}));
    // The rider's own blue is 0.34, so a value above 0.49 has to come from the box behind. The
    // check on red after it makes sure that the rider has not been replaced altogether.
    EXPECT_GT(covered.b, kRed.b + 0.15f) << "his blue shows through the rider";
    EXPECT_GT(covered.r, 0.4f) << "over the rider, not instead of him";
    // The rider, nearer, looks larger: near its top edge it hides nothing of him.
    const Color beside = At(pixels, OnScreen({1.2f, 0.47f, 9.5f}));
    // The sample is 140 x 0.47 / 9.5, about 6.9 pixels above the centre, while the covered box
    // ends at 140 x 0.5 / 11.5, about 6.1. The gap is under a pixel, so moving either box means
    // choosing this point again.
    EXPECT_TRUE(NearColor(beside, kRed, 0.03f)) << "the rider alone where nothing is behind him";
}

TEST_F(RenderPixels, TheGroundMarksTheEdgesTheSettingsGiveAndNoneWithoutThem) {
    auto ground = std::make_shared<platform::Material>("Ground", Color(0.957f, 0.945f, 0.918f, 1));
    ground->SetSurface(platform::Surface::Ground);
    platform::MeshRenderer* slab = Box({0, -3, 20}, ground);
    // The slab's top is at y = -3 + 1 = -2 and it reaches from x = -12 to 12, so the points
    // sampled at depth 20 all lie on the same surface.
    slab->transform()->SetLocalScale({24, 2, 12});
    // Taken before the line is set, at the very spot where the line will appear, so the two
    // pictures differ there because of the setting.
    const Color unmarked = At(Draw(), OnScreen({3.5f, -2, 20}));
    platform::RenderSettings::SetGroundLineX(3.5f);
    const platform::Pixels pixels = Draw();
    const Color middle = At(pixels, OnScreen({0, -2, 20}));
    const Color line = At(pixels, OnScreen({3.5f, -2, 20}));
    const Color outside = At(pixels, OnScreen({5, -2, 20}));
    EXPECT_TRUE(NearColor(unmarked, middle, 0.03f)) << "no line before the settings give one";
    // The samples are compared with the middle of the slab rather than with fixed colours, because
    // the ground is lit and fogged as well.
    EXPECT_GT(middle.r - line.r, 0.1f) << "a painted line at x = 3.5";
    EXPECT_GT(line.b - line.r, 0.03f) << "in the sky's colour";
    EXPECT_GT(middle.r - outside.r, 0.02f) << "past the edge the ground takes some of the sky's colour";
}

TEST_F(RenderPixels, TheRunnersOutlineRingsHimOnTheSceneAndOverWhatCoversHim) {
    auto runner = std::make_shared<platform::Material>("Runner", Color(0.18f, 0.5f, 0.93f, 1));
    runner->SetSurface(platform::Surface::Rim);
    const Color outline(0.04f, 0.11f, 0.27f, 1);
    platform::RenderSettingsState& settings = platform::RenderSystem::Current().settings();
    settings.rimOutlineColor = outline;
    settings.rimOutlineWidth = 0.15f;
    Box({-1, 0, 12}, runner);
    Box({1.2f, 0, 12}, runner);
    platform::MeshRenderer* rider = Box({1.2f, 0, 10}, Unlit(kRed));  // in front of the second one
    // At scale 1.6 the rider's right side is at x = 2.0 and depth 9.2, a slope of 0.217. The
    // outline behind it ends near 1.85 / 11.5 = 0.161, so it is wholly covered on that side.
    rider->transform()->SetLocalScale(Vector3(1.6f));
    const platform::Pixels pixels = Draw();
    // Just past a box's side, inside the pushed-out hull.
    EXPECT_TRUE(NearColor(At(pixels, OnScreen({-1.57f, 0, 11.5f})), outline, 0.03f)) << "on the sky beside him";
    // The covered box ends at x = 1.7 and its outline at 1.85, so 1.77 is within the ring. At this
    // depth the ring is under two pixels wide. On the free box the same reckoning gives a side at
    // -1.5 and an outline to -1.65, which leaves -1.9 clear of it.
    EXPECT_TRUE(NearColor(At(pixels, OnScreen({1.77f, 0, 11.5f})), outline, 0.03f))
        << "over the rider that covers him";
    EXPECT_FALSE(NearColor(At(pixels, OnScreen({-1, 0, 11.5f})), outline, 0.1f)) << "not over himself";
    EXPECT_TRUE(NearColor(At(pixels, OnScreen({-1.9f, 0, 11.5f})), kSky)) << "a ring, not a halo";
}

TEST_F(RenderPixels, AnOverrideRecoloursOneRendererAndNotItsTwin) {
    const auto shared = Unlit(kRed);
    platform::MeshRenderer* left = Box({-1.5f, 0, 10}, shared);
    platform::MeshRenderer* right = Box({1.5f, 0, 10}, shared);
    const Color dead(0.23f, 0.23f, 0.28f, 1);
    platform::MaterialPropertyBlock block;
    right->GetPropertyBlock(block);
    block.SetColor("_Color", dead);
    right->SetPropertyBlock(block);
    const platform::Pixels pixels = Draw();
    // A position is the centre of its box, but seen from the camera it falls on the front face, so
    // the pixel read there has the box's colour.
    EXPECT_TRUE(NearColor(At(pixels, OnScreen(left->transform()->position())), kRed));
    EXPECT_TRUE(NearColor(At(pixels, OnScreen(right->transform()->position())), dead));
}

// A canvas of one unit per pixel with a 60 x 10 bar at (18, 40).
class RenderCanvasPixels : public RenderPixels {
protected:
    GameObject* Element(const char* name, Vector2 position, Vector2 size) {
        // The canvas is made on the first call and kept in the fixture, so further elements of the
        // same test share it.
        if (!canvas) {
            canvas = GameObject::Create("Canvas");
            canvas->AddComponent<platform::Canvas>();
        }
        GameObject* element = GameObject::Create(name);
        element->transform()->SetParent(canvas->transform(), false);
        auto* rect = element->AddComponent<platform::RectTransform>();
        // With anchors and pivot at zero, the position is the element's lower left corner counted
        // from that of the canvas. Tests can therefore use the same numbers as pixel coordinates.
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return element;
    }
    GameObject* canvas = nullptr;
};

TEST_F(RenderCanvasPixels, AHealthBarAtFillOneHalfCoversHalfItsWidth) {
    auto* bar = Element("Bar", {18, 40}, {60, 10})->AddComponent<platform::Image>();
    bar->SetColor(kRed);
    bar->SetType(platform::Image::Type::Filled);
    bar->SetFillAmount(0.5f);
    // The second sprite goes on the same bar, so the fill must survive a change of sprite and
    // cover the same width with rounded corners.
    for (const char* sprite : {"", "rounded"}) {
        bar->SetSprite(sprite);
        const platform::Pixels pixels = Draw();
        int covered = 0, first = -1;
        for (int x = 0; x < kWidth; ++x) {
            // Row 45 is the middle of a bar that spans rows 40 to 50, away from its rounded
            // corners. Half of 60 is 30, so the covered columns should be 18 to 47.
            if (NearColor(pixels.At(x, 45), kRed, 0.05f)) {
                ++covered;
                if (first < 0) first = x;
            }
        }
        EXPECT_EQ(first, 18) << "sprite '" << sprite << "'";
        EXPECT_NEAR(covered, 30, 1) << "sprite '" << sprite << "'";
    }
}

// Counts pixels that are not sky, whatever their colour, so the scene must hold nothing but the
// text. The upper bounds are exclusive, and the area is clipped to the picture.
int CountInk(const platform::Pixels& pixels, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, pixels.height); ++y) {
        // The tolerance is about six times NearColor's default, so the faintest blended edges of
        // the letters count as sky.
        for (int x = std::max(x0, 0); x < std::min(x1, pixels.width); ++x) ink += NearColor(pixels.At(x, y), kSky, 0.06f) ? 0 : 1;
    }
    return ink;
}

TEST_F(RenderCanvasPixels, TextIsDrawnInsideItsLabelAndNowhereElse) {
    auto* text = Element("Label", {20, 100}, {56, 30})->AddComponent<platform::Text>();
    text->SetText("x2");
    text->SetFontSize(24);
    text->SetColor({1, 1, 1, 1});
    const platform::Pixels pixels = Draw();
    const int inside = CountInk(pixels, 20, 100, 76, 130);
    EXPECT_GT(inside, 40) << "the letters";
    // The whole picture holds as much ink as the label's rectangle, from (20, 100) to (76, 130),
    // so none of it lies outside.
    EXPECT_EQ(CountInk(pixels, 0, 0, kWidth, kHeight), inside) << "nothing outside the label";
    EXPECT_TRUE(NearColor(pixels.At(30, 114), kSky)) << "the label's left end, where centred text does not reach";
}

TEST_F(RenderPixels, WorldTextStandsWhereItsObjectIs) {
    GameObject* label = GameObject::Create("Tile label");
    label->transform()->SetPosition({0, 2, 10});
    auto* text = label->AddComponent<platform::TextMesh>();
    text->SetText("x3");
    text->SetCharacterSize(1.5f);
    const platform::Pixels pixels = Draw();
    // Two units up at depth 10 is about 28 pixels above the middle row, near row 108. The window
    // counted below is 48 x 32 pixels around that point.
    const Vector2 at = OnScreen({0, 2, 10});
    // 1.5 units tall at depth 10 is about 21 pixels here.
    const int near = CountInk(pixels, static_cast<int>(at.x) - 24, static_cast<int>(at.y) - 16, static_cast<int>(at.x) + 24,
                              static_cast<int>(at.y) + 16);
    EXPECT_GT(near, 20);
    // As for the label, equal counts mean that no ink falls outside the window, so text drawn
    // elsewhere would fail here even if some of it were in place.
    EXPECT_EQ(CountInk(pixels, 0, 0, kWidth, kHeight), near);
}

}  // namespace
