#pragma once
// The entry pages' helper of one return (the interview engine) as the
// document layer sees it. NavigationState owns one, made on demand through
// the factory that the pages layer registers at start-up; every deletion of
// a helper is followed by the registered release step.
#include <cstdint>

#include "foundation/RootObject.h"

class FormCatalog;
class FormDocument;

class InterviewHelper : public RootObject {
public:
  using Factory = InterviewHelper* (*)(StatusCode* status, FormDocument* document, FormCatalog* library);
  using Release = void (*)();

  // Sets the factory and the release step (null: none).
  static void Register(Factory factory, Release release);
  static bool IsRegistered();
  // A new helper for the return and its form library, or null: without a
  // factory (status left alone), or with the factory's failure (a helper
  // that fails is deleted; no helper and no failure is 3).
  static InterviewHelper* Make(StatusCode* status, FormDocument* document, FormCatalog* library);
  // The release step, when one is registered.
  static void RunRelease();
};
