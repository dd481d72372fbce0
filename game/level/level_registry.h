#pragma once
namespace outpost {
// Registers the level-flow components and the methods scene data may call on them.
void RegisterLevelFlowTypes();
}  // namespace outpost
