// SPDX-License-Identifier: MIT
#include "scene/scene_reader.h"

#include <stdlib.h>
#include <string.h>

#include "base/log.h"
#include "base/progress.h"
#include "scene/decimal.h"
#include "scene/scene_model.h"

static const int LINE_BUFFER_SIZE = 256;

// What one call of read_scene carries from line to line: numbers a line
// leaves out keep the value an earlier line gave them.
struct ReaderState {
    Vector3f first;   // numbers 1-3
    Vector3f second;  // numbers 5-7
    Vector3f third;   // numbers 10-12
};

// The words of one line, split at blanks, tabs and the line end as strtok
// would split them (each word ended in place), without its hidden state.
struct Words {
    char *next;
};

static bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

static const char *next_word(Words *words)
{
    char *p = words->next;
    while (is_separator(*p))
        ++p;
    if (*p == '\0') {
        words->next = p;
        return nullptr;
    }
    char *word = p;
    while (*p != '\0' && !is_separator(*p))
        ++p;
    if (*p != '\0')
        *p++ = '\0';
    words->next = p;
    return word;
}

// The commonest numbers are read where they lie, in one pass over them;
// anything else as a whole word.
static int next_number(Words *words, float *out)
{
    char *p = words->next;
    while (is_separator(*p))
        ++p;
    double quick;
    const char *end = read_short_decimal(p, &quick);
    if (end && (*end == '\0' || is_separator(*end))) {
        *out = (float)quick;
        words->next = (char *)end + (*end != '\0');
        return 1;
    }
    words->next = p;
    const char *token = next_word(words);
    if (!token)
        return 0;
    *out = (float)read_decimal(token);
    return 1;
}

// Stores up to three numbers into the triple; stops at the end of the line.
static void read_triple(Words *words, Vector3f *triple)
{
    if (next_number(words, &triple->x) && next_number(words, &triple->y))
        next_number(words, &triple->z);
}

// A zero normal cannot be made unit length; it is kept as it is, and a plane
// with it is met by no segment.
static void normalise_third(ReaderState *state)
{
    float length = vec_length(state->third);
    if (length != 0.0f)
        state->third = vec_div(state->third, length);
}

// Blanks and tabs, then '#' or the line end: nothing to read.
static int is_skipped(const char *line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    return *line == '#' || *line == '\n';
}

static void read_object_line(Words *words, char type, float number4, ReaderState *state)
{
    float spec_power;
    float reflectivity;
    if (!next_number(words, &spec_power) || !next_number(words, &reflectivity))
        return;

    SurfaceMaterial material = {state->second, spec_power, reflectivity};
    if (type == 's') {
        SceneObject *object = new_object();
        object->type = OBJECT_SPHERE;
        object->sphere = {state->first, number4};
        object->material = material;
        insert_object(object);
        return;
    }

    read_triple(words, &state->third);
    normalise_third(state);
    if (type == 'p') {
        SceneObject *object = new_object();
        object->type = OBJECT_PLANE;
        object->plane = {state->first, state->third};
        object->material = material;
        insert_object(object);
        return;
    }
    fprintf(stderr, "unknown type: %c\n", type);
}

static void read_line(char *line, ReaderState *state)
{
    Words words = {line};
    const char *first_token = next_word(&words);
    if (!first_token)
        return;
    char type = first_token[0];

    read_triple(&words, &state->first);
    if (type == 'l') {
        append_light(state->first);  // beyond the table's room: ignored
        return;
    }

    float number4;
    if (!next_number(&words, &number4))
        return;
    read_triple(&words, &state->second);
    if (type == 'c') {
        camera = {state->first, state->second, number4};
        return;
    }
    read_object_line(&words, type, number4, state);
}

// One thread reads the scene: where the C library locks the stream for
// each call (glibc), the unlocked form saves an atomic pair on every line.
static const char READING_STEP[] = "lines of the scene read";

static char *next_line(char *line, int size, FILE *input)
{
#if defined(__GLIBC__)
    return fgets_unlocked(line, size, input);
#else
    return fgets(line, size, input);
#endif
}

void read_scene(FILE *input)
{
    log_message("loading scene file\n");
    objects = new_object();

    ReaderState state = {};
    char line[LINE_BUFFER_SIZE];
    int32_t lines = 0;
    while (next_line(line, LINE_BUFFER_SIZE, input)) {
        if (!is_skipped(line))
            read_line(line, &state);
        progress_report(READING_STEP, ++lines, 0);
    }
}
