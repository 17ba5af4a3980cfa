// Autoplay: the contract between an app's "play N by yourself" (a game's --autoplay N) and
// whatever in the scene can play it.
//
// The player side (a scene's built-in player):
//     if (eng::Autoplay::Requested()) eng::Autoplay::Claim("erase-sandbox");  // in Awake or Start
//     eng::Autoplay::Progress();           // each step forward: a stroke judged, a stage done
//     eng::Autoplay::Finish(allSolved);    // the run is over; quits with 0 or 1
// The main loop side:
//     eng::Autoplay::Begin(levels);                     // before the first frame
//     switch (eng::Autoplay::Check()) { ... }           // after every frame
// A run that nobody claims by the end of the ClaimFrames()-th frame has nothing to play
// (the loop exits with 2); a claimed run with no Progress or Finish for StallFrames()
// frames is stuck (the loop exits with 1). Both are said in one line by the loop, so a
// level that cannot be solved never spins for ever.
#pragma once

#include <string>

namespace eng::Autoplay {

enum class Verdict { Off, Running, Unclaimed, Stalled, Succeeded, Failed };

// Main loop: starts watching a run of `count` (<= 0: no autoplay).
void Begin(int count);
// Main loop: once after every frame.
Verdict Check();

bool Requested();
int Count();
void Claim(const std::string& player);
const std::string& Player();  // "" until claimed
void Progress();
void Finish(bool succeeded);

// Frames a scene has to claim the run, and frames without progress that stop it.
int ClaimFrames();
int StallFrames();
void SetStallFrames(int frames);

}  // namespace eng::Autoplay
