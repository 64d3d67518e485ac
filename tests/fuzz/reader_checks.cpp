// SPDX-License-Identifier: MIT
// The reader alone on an input, and checks on the model it built that hold
// for every scene file: nothing is counted twice, nothing comes from
// nowhere, and nothing comes from a later line than the one that made it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"

namespace {

// The reader reads lines with a buffer of this size: a longer line is read
// as several.
const size_t READER_LINE = 256;
const char SEPARATORS[] = " \t\n";
const int NOT_SEEN = -1;  // the zero every carried-over number starts as

// What the input's lines gave, as the reader meets them: the type letter
// of each line (0 for one it skips or finds empty), and for each number
// read, the first line it was read on. Kept from input to input, so that
// a run allocates nothing once warm.
struct ReadLines {
    std::vector<char> types;
    std::vector<std::pair<uint32_t, int>> first_line;  // by the number's bits, sorted
};

uint32_t bits(float v)
{
    return __builtin_bit_cast(uint32_t, v);
}

// One line as fgets hands it to the reader: up to READER_LINE - 1 bytes,
// through the newline if it fits.
size_t next_line(const uint8_t *data, size_t size, size_t start, char *line)
{
    size_t end = start;
    while (end < size && end - start < READER_LINE - 1 && data[end] != '\n')
        ++end;
    if (end < size && data[end] == '\n' && end - start < READER_LINE - 1)
        ++end;
    memcpy(line, data + start, end - start);
    line[end - start] = 0;  // the reader stops at the first NUL anyway
    return end;
}

void read_line(char *line, ReadLines *lines)
{
    int number = (int)lines->types.size();
    lines->types.push_back(0);
    const char *first = line + strspn(line, " \t");
    if (*first == '#' || *first == '\n')
        return;
    char *saved = nullptr;
    for (char *token = strtok_r(line, SEPARATORS, &saved); token; token = strtok_r(nullptr, SEPARATORS, &saved)) {
        if (!lines->types.back())
            lines->types.back() = token[0];
        else
            lines->first_line.push_back({bits((float)atof(token)), number});
    }
}

void read_lines(const uint8_t *data, size_t size, ReadLines *lines)
{
    lines->types.clear();
    lines->first_line.clear();
    char line[READER_LINE];
    for (size_t at = 0; at < size;) {
        at = next_line(data, size, at, line);
        read_line(line, lines);
    }
    // Sorted by bits, then line: the first entry of each value is its first line.
    std::sort(lines->first_line.begin(), lines->first_line.end());
}

// The first line by which all of the values had been read (NOT_SEEN when
// they are all the zero every number starts as), or a line past the last
// when one of them never was.
int all_read_by(const ReadLines &lines, std::initializer_list<float> values)
{
    int latest = NOT_SEEN;
    for (float v : values) {
        if (bits(v) == bits(0.0f))
            continue;
        auto found = std::lower_bound(lines.first_line.begin(), lines.first_line.end(),
                                      std::pair<uint32_t, int>(bits(v), INT32_MIN));
        if (found == lines.first_line.end() || found->first != bits(v))
            return (int)lines.types.size();
        latest = std::max(latest, found->second);
    }
    return latest;
}

// The line by which the object's numbers had all been read. A plane's
// normal is made unit length, so only its point is as read.
int object_read_by(const ReadLines &lines, const SceneObject &o)
{
    const SurfaceMaterial &m = o.material;
    int material = all_read_by(lines, {m.color.x, m.color.y, m.color.z, m.spec_power, m.reflectivity});
    if (o.type == OBJECT_SPHERE) {
        const SphereGeometry &s = o.sphere;
        return std::max(material, all_read_by(lines, {s.center.x, s.center.y, s.center.z, s.radius}));
    }
    const Vector3f &p = o.plane.point;
    return std::max(material, all_read_by(lines, {p.x, p.y, p.z}));
}

std::string check_objects(const ReadLines &lines)
{
    static std::vector<const SceneObject *> in_file_order;
    in_file_order.clear();
    for (const SceneObject *o = first_object(); o; o = o->next)
        in_file_order.push_back(o);
    std::reverse(in_file_order.begin(), in_file_order.end());
    // Each object needs a line of its own type, after the previous object's
    // line and no earlier than the last of its numbers was read.
    int line_count = (int)lines.types.size();
    int previous = NOT_SEEN;
    for (size_t k = 0; k < in_file_order.size(); ++k) {
        const SceneObject &o = *in_file_order[k];
        if (o.type != OBJECT_SPHERE && o.type != OBJECT_PLANE)
            return "object " + std::to_string(k) + " has type " + std::to_string(o.type);
        char letter = o.type == OBJECT_SPHERE ? 's' : 'p';
        int line = std::max(previous + 1, object_read_by(lines, o));
        while (line < line_count && lines.types[line] != letter)
            ++line;
        if (line >= line_count)
            return "object " + std::to_string(k) + " has no line that could have made it";
        previous = line;
    }
    return "";
}

std::string check_lights_and_camera(const ReadLines &lines)
{
    // Every light line adds a light while the table has room.
    int line_count = (int)lines.types.size();
    int light_lines = (int)std::count(lines.types.begin(), lines.types.end(), 'l');
    if (light_table.count != std::min(light_lines, (int)MAX_LIGHTS))
        return "light count " + std::to_string(light_table.count) + " for " + std::to_string(light_lines) +
               " light lines";
    for (int16_t i = 0; i < light_table.count; ++i) {
        const Vector3f &l = light_table.lights[i];
        if (all_read_by(lines, {l.x, l.y, l.z}) >= line_count)
            return "light " + std::to_string(i) + " holds a number no line gave";
    }
    const CameraSetup &c = camera;
    if (all_read_by(lines, {c.position.x, c.position.y, c.position.z, c.fov, c.target.x, c.target.y, c.target.z}) >=
        line_count)
        return "the camera holds a number no line gave";
    return "";
}

}  // namespace

std::string fuzz_reader_input(const uint8_t *data, size_t size)
{
    static ReadLines lines;
    read_lines(data, size, &lines);

    free_scene();
    {
        FuzzStreams streams;
        FILE *input = fuzz_open_input(data, size);
        read_scene(input);
        fclose(input);
    }
    std::string fault = check_objects(lines);
    if (fault.empty())
        fault = check_lights_and_camera(lines);
    free_scene();
    return fault;
}
