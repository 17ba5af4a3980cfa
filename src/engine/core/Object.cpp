/*
 * Numbers objects from 1 and creates the token Refs watch.
 */
#include "engine/core/Object.h"

namespace eng {
namespace {
int gNextInstanceId = 1;
}

Object::Object() : instanceId_(gNextInstanceId++), alive_(std::make_shared<char>(1)) {}
Object::~Object() = default;

}  // namespace eng
