// SPDX-License-Identifier: MIT
#include "scene/scene_model.h"

#include <stdlib.h>

#include "base/checked_alloc.h"

SceneObject *objects;
CameraSetup camera;
LightTable light_table;

namespace {

// Objects come in blocks of this many: a large scene's start makes one
// allocation for many, and neighbours in the list lie side by side.
const int16_t OBJECTS_PER_BLOCK = 64;

struct ObjectBlock {
    ObjectBlock *previous;
    int16_t used;
    SceneObject objects[OBJECTS_PER_BLOCK];
};

ObjectBlock *newest_block;

}  // namespace

SceneObject *new_object()
{
    if (!newest_block || newest_block->used == OBJECTS_PER_BLOCK) {
        ObjectBlock *block = (ObjectBlock *)checked_alloc(sizeof(ObjectBlock));
        block->previous = newest_block;
        newest_block = block;
    }
    return &newest_block->objects[newest_block->used++];
}

void insert_object(SceneObject *object)
{
    object->next = objects->next;
    objects->next = object;
}

int append_light(Vector3f position)
{
    if (light_table.count >= MAX_LIGHTS)
        return 0;
    light_table.lights[light_table.count] = position;
    light_table.count = (int16_t)(light_table.count + 1);
    return 1;
}

void free_scene()
{
    while (newest_block) {
        ObjectBlock *previous = newest_block->previous;
        free(newest_block);
        newest_block = previous;
    }
    objects = nullptr;
    camera = {};
    light_table = {};
}
