/*
 * Builds the runner poses as plain data: a clip carries a state name, a body offset and a list of
 * bones, each with a base angle, a swing and a phase. Run and Stumble take the state name as a
 * parameter so that two names can share one pose; RunnerPoses writes the others inline and returns
 * the whole list by value. Moving poses have 1 as the clip's second field and some non-zero
 * swings; held ones have 0 and zero swings.
 */
#include "game/scenes/RunnerPoses.h"

#include <string>

namespace game {

namespace {

using engine::PoseBone;
using engine::PoseClip;
using engine::Vec3;

// Angles in degrees on the figure's bones: +x pitches a hanging limb back
// (a standing one forward), +z swings the right arm out to the side (the
// left one in).
const std::string kHips = "mixamorig:Hips", kSpine = "mixamorig:Spine", kHead = "mixamorig:Head";
// These strings are constructed at program start, so RunnerPoses must not be called from another
// file's static initialiser, where they may still be unbuilt.
const std::string kRArm = "mixamorig:RightArm", kLArm = "mixamorig:LeftArm";
const std::string kRFore = "mixamorig:RightForeArm", kLFore = "mixamorig:LeftForeArm";
const std::string kRUp = "mixamorig:RightUpLeg", kLUp = "mixamorig:LeftUpLeg";
const std::string kRLeg = "mixamorig:RightLeg", kLLeg = "mixamorig:LeftLeg";

// Left and right limbs share angles but sit half a cycle apart (phases 0 and 0.5). The arm swing
// has the opposite sign to the thigh swing, so each arm moves against the leg on its own side.
// Shins trail their thighs by a quarter cycle, and 45 with a swing of 35 keeps the knee between 10
// and 80, never bent the wrong way.
PoseClip Run(const std::string& state) {
    PoseClip c{state, 1.f, Vec3(0.f), 0.05f, {}};
    c.bones = {
        {kSpine, Vec3(12.f, 0.f, 0.f), Vec3(0.f, 4.f, 0.f), 0.f},
        {kRUp, Vec3(-10.f, 0.f, 0.f), Vec3(40.f, 0.f, 0.f), 0.f},
        {kLUp, Vec3(-10.f, 0.f, 0.f), Vec3(40.f, 0.f, 0.f), 0.5f},
        {kRLeg, Vec3(45.f, 0.f, 0.f), Vec3(35.f, 0.f, 0.f), 0.25f},
        {kLLeg, Vec3(45.f, 0.f, 0.f), Vec3(35.f, 0.f, 0.f), 0.75f},
        {kRArm, Vec3(0.f, 0.f, 8.f), Vec3(-35.f, 0.f, 0.f), 0.f},
        {kLArm, Vec3(0.f, 0.f, -8.f), Vec3(-35.f, 0.f, 0.f), 0.5f},
        {kRFore, Vec3(-70.f, 0.f, 0.f), Vec3(0.f), 0.f},
        {kLFore, Vec3(-70.f, 0.f, 0.f), Vec3(0.f), 0.f},
    };
    return c;
}

// A held pose: the trunk pitches 40 forward and the head 20 back, which leaves the face 20 below
// level. The thighs split, right forward and left back, as if caught in mid-step.
PoseClip Stumble(const std::string& state) {
    PoseClip c{state, 0.f, Vec3(0.f, -0.1f, 0.f), 0.f, {}};
    c.bones = {
        {kSpine, Vec3(40.f, 0.f, 0.f), Vec3(0.f), 0.f},   {kHead, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f},
        {kRArm, Vec3(-75.f, 0.f, 15.f), Vec3(0.f), 0.f},  {kLArm, Vec3(-75.f, 0.f, -15.f), Vec3(0.f), 0.f},
        {kRUp, Vec3(-45.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kLUp, Vec3(25.f, 0.f, 0.f), Vec3(0.f), 0.f},
        {kRLeg, Vec3(40.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kLLeg, Vec3(50.f, 0.f, 0.f), Vec3(0.f), 0.f},
    };
    return c;
}

}  // namespace

// The run and stumble poses are each entered under two state names. Names are the lookup key, so
// both spellings must stay, and a change to either pose belongs in its helper so the pair keeps
// matching.
std::vector<PoseClip> RunnerPoses() {
    std::vector<PoseClip> clips{Run("Run"), Run("run"), Stumble("Stumble"), Stumble("stubmle")};

    PoseClip idle{"Idle", 1.f, Vec3(0.f), 0.f, {}};
    idle.bones = {{kSpine, Vec3(0.f), Vec3(2.f, 0.f, 0.f), 0.f},
                  {kRArm, Vec3(0.f, 0.f, 6.f), Vec3(0.f, 0.f, 2.f), 0.f},
                  {kLArm, Vec3(0.f, 0.f, -6.f), Vec3(0.f, 0.f, -2.f), 0.f},
                  {kRFore, Vec3(-10.f, 0.f, 0.f), Vec3(0.f), 0.f},
                  {kLFore, Vec3(-10.f, 0.f, 0.f), Vec3(0.f), 0.f}};
    clips.push_back(idle);

    // Knees to the chest, arms thrown up.
    PoseClip jump{"Jump", 0.f, Vec3(0.f, 0.15f, 0.f), 0.f, {}};
    // The left arm repeats the right one with z negated, since the same sign would swing it
    // inward. 150 from hanging is nearly overhead.
    jump.bones = {{kSpine, Vec3(8.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kRUp, Vec3(-75.f, 0.f, 0.f), Vec3(0.f), 0.f},
                  {kLUp, Vec3(-60.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kRLeg, Vec3(105.f, 0.f, 0.f), Vec3(0.f), 0.f},
                  {kLLeg, Vec3(95.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kRArm, Vec3(-20.f, 0.f, 150.f), Vec3(0.f), 0.f},
                  {kLArm, Vec3(-20.f, 0.f, -150.f), Vec3(0.f), 0.f}, {kRFore, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f},
                  {kLFore, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f}};
    clips.push_back(jump);

    // Low on the back, feet first.
    PoseClip slide{"RunSlide", 0.f, Vec3(0.f, -0.55f, 0.f), 0.f, {}};
    slide.bones = {{kSpine, Vec3(-55.f, 0.f, 0.f), Vec3(0.f), 0.f},  {kHead, Vec3(25.f, 0.f, 0.f), Vec3(0.f), 0.f},
                   {kRUp, Vec3(-85.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kLUp, Vec3(-80.f, 0.f, 0.f), Vec3(0.f), 0.f},
                   {kRLeg, Vec3(10.f, 0.f, 0.f), Vec3(0.f), 0.f},    {kLLeg, Vec3(30.f, 0.f, 0.f), Vec3(0.f), 0.f},
                   {kRArm, Vec3(20.f, 0.f, 40.f), Vec3(0.f), 0.f},   {kLArm, Vec3(20.f, 0.f, -40.f), Vec3(0.f), 0.f},
                   {kRFore, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f},  {kLFore, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f}};
    clips.push_back(slide);

    // Thrown back, arms flung out.
    PoseClip hit{"Hit", 0.f, Vec3(0.f, -0.05f, -0.1f), 0.f, {}};
    hit.bones = {{kSpine, Vec3(-28.f, 0.f, 0.f), Vec3(0.f), 0.f}, {kHead, Vec3(-20.f, 0.f, 0.f), Vec3(0.f), 0.f},
                 {kRArm, Vec3(20.f, 0.f, 75.f), Vec3(0.f), 0.f},  {kLArm, Vec3(20.f, 0.f, -75.f), Vec3(0.f), 0.f},
                 {kRUp, Vec3(-25.f, 0.f, 0.f), Vec3(0.f), 0.f},   {kLUp, Vec3(5.f, 0.f, 0.f), Vec3(0.f), 0.f},
                 {kRLeg, Vec3(30.f, 0.f, 0.f), Vec3(0.f), 0.f}};
    clips.push_back(hit);

    // Flat in the air, arms spread like wings.
    PoseClip fly{"Flying", 1.f, Vec3(0.f, 0.3f, 0.f), 0.f, {}};
    // Pitching the hips lays the whole figure down, as the other bones hang from them; the head's
    // -45 takes back part of the 70 so the runner looks ahead. The arms waver 6 around 85.
    fly.bones = {{kHips, Vec3(70.f, 0.f, 0.f), Vec3(0.f), 0.f},       {kHead, Vec3(-45.f, 0.f, 0.f), Vec3(0.f), 0.f},
                 {kRArm, Vec3(0.f, 0.f, 85.f), Vec3(0.f, 0.f, 6.f), 0.f}, {kLArm, Vec3(0.f, 0.f, -85.f), Vec3(0.f, 0.f, -6.f), 0.f},
                 {kRUp, Vec3(8.f, 0.f, 0.f), Vec3(0.f), 0.f},         {kLUp, Vec3(8.f, 0.f, 0.f), Vec3(0.f), 0.f},
                 {kRLeg, Vec3(15.f, 0.f, 0.f), Vec3(0.f), 0.f},       {kLLeg, Vec3(15.f, 0.f, 0.f), Vec3(0.f), 0.f}};
    clips.push_back(fly);
    return clips;
}

}  // namespace game
