#pragma once
// Registers the interview engine as the entry pages' helper factory (with
// its release step) and its state component class. The program's start-up
// calls it once; calling it again does no harm.
void RegisterInterviewEngine();
