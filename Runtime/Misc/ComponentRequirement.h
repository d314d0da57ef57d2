#pragma once
// Which components may stand together on one game object: the classes a component class requires, the
// classes it conflicts with, and the classes a game object may carry more than once. Rules stated for a
// class hold for every class derived from it. The tables are built once, at the first query, from every
// module's requirement table and the built-in conflict and multiple-instance lists.

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/dynamic_array.h"

// Sorted by record address, without duplicates; the order carries no meaning.
typedef dynamic_array<const RuntimeType*> ComponentTypeSet;

// Empty sets for classes without an entry or not registered.
const ComponentTypeSet& GetRequiredComponents(const RuntimeType* type);
const ComponentTypeSet& GetConflictingComponents(const RuntimeType* type);
// True only for the exact classes of the multiple-instance list.
bool ComponentAllowsMultiple(const RuntimeType* type);

// Runs once; later calls return at once.
void BuildComponentRequirementTables();
// The start-up and shutdown pair (order 0 of the start-up list). Clean-up lets a later start build anew.
void InitializeComponentRequirement();
void CleanupComponentRequirement();
