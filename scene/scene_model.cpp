#include "scene/scene_model.h"

#include <stdlib.h>

SceneObject *objects;
CameraSetup camera;
LightTable light_table;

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
    for (SceneObject *o = objects; o;) {
        SceneObject *next = o->next;
        free(o);
        o = next;
    }
    objects = nullptr;
    camera = {};
    light_table = {};
}
