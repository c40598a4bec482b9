/*
 * Builds each trace line as JSON text by appending to one string, with no newline at its end.
 * FrameLine and EndLine make whole lines; the Append functions write one value each, and Name and
 * Field put a key before a value. The comma belongs to the item that follows it, so the first key
 * of an object must pass first = true. AppendState reads the game's globals at the moment of the
 * call, so FrameLine has to run while they still describe the frame in question. Keys come in the
 * order of the calls, which keeps lines comparable as text.
 */
#include "tools/harness/trace.h"

#include <cstdio>

#include "control/game_state.h"
#include "platform/mmsystem.h"

namespace harness {

void Json::Int(long long value) {
    out += std::to_string(value);
}

void Json::String(const std::string& text) {
    out += '"';
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned copy keeps UTF-8 out of it.
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", u);
                    out += escape;
                } else {
                    out += c;  // UTF-8 passes as it is
                }
        }
    }
    out += '"';
}

// The caller vouches for count. With 0 the result is [] and values is not read, so data() of an
// empty vector will do.
void Json::IntArray(const int* values, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        Int(values[i]);
    }
    out += ']';
}

// Bytes go out as numbers, not as characters: 1 and 0 give [1, 0].
void Json::ByteArray(const unsigned char* values, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        Int(values[i]);
    }
    out += ']';
}

void AppendSounds(Json& json, const std::vector<headless::SoundCall>& sounds) {
    json.Raw("[");
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (i)
            json.Raw(", ");
        // A sound is a pair: its id, then how it was played.
        json.Raw("[");
        json.Int(sounds[i].id);
        json.Raw(", ");
        uint32_t flags = sounds[i].flags;
        // The whole flag word must match. One bit more or less falls through to the hex form, so
        // an unexpected combination cannot pass for a loop or a wait.
        if (flags == (SND_RESOURCE | SND_ASYNC | SND_LOOP)) {
            json.String("loop");
        } else if (flags == SND_RESOURCE) {
            json.String("wait");
        } else {
            // Not a way the game plays sounds: show the flags as they came.
            char text[16];
            // Always ten characters and the closing zero: flags of 5 give 0x00000005.
            std::snprintf(text, sizeof text, "0x%08X", flags);
            json.String(text);
        }
        json.Raw("]");
    }
    json.Raw("]");
}

void AppendBoxes(Json& json, const std::vector<headless::Box>& boxes) {
    json.Raw("[");
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (i)
            json.Raw(", ");
        json.Raw("[");
        // Caption first, then text: a reader tells the two apart by position alone.
        json.String(boxes[i].caption);
        json.Raw(", ");
        json.String(boxes[i].text);
        json.Raw("]");
    }
    json.Raw("]");
}

// Each draw is an array: the kind's name, then bare integers whose meaning lies in their order.
// Reordering the args arrays changes the trace format.
void AppendDraws(Json& json, const DrawLog& log) {
    json.Raw("[");
    for (int i = 0; i < log.count; ++i) {
        const DrawCall& d = log.calls[i];
        if (i)
            json.Raw(", ");
        // A new kind needs a case of its own here. Without one, only the separating comma would be
        // written and the array would stop being valid JSON.
        switch (d.kind) {
            case DrawCall::Board:
                json.Raw("[\"board\"]");
                break;
            case DrawCall::Cell: {
                json.Raw("[\"cell\", ");
                int args[] = {d.cell, d.columns, d.x, d.y, d.slot, d.cellWidth, d.cellHeight};
                // The bound repeats the length of args; change both together.
                for (int k = 0; k < 7; ++k) {
                    if (k)
                        json.Raw(", ");
                    json.Int(args[k]);
                }
                json.Raw("]");
                break;
            }
            case DrawCall::Sprite: {
                json.Raw("[\"sprite\", ");
                int args[] = {d.cell, d.x, d.y, d.slot};
                for (int k = 0; k < 4; ++k) {
                    if (k)
                        json.Raw(", ");
                    json.Int(args[k]);
                }
                json.Raw("]");
                break;
            }
        }
    }
    json.Raw("]");
}

namespace {

// The name goes out unescaped, so it must hold no quotes or backslashes. Values widen to long
// long, and a bool comes out as 0 or 1.
void Field(Json& json, const char* name, long long value, bool first = false) {
    if (!first)
        json.Raw(", ");
    json.Raw("\"");
    json.Raw(name);
    json.Raw("\": ");
    json.Int(value);
}

// Leaves the object waiting for a value: the caller must append exactly one before the next key.
void Name(Json& json, const char* name, bool first = false) {
    if (!first)
        json.Raw(", ");
    json.Raw("\"");
    json.Raw(name);
    json.Raw("\": ");
}

// The array lengths passed here, 10, 8, 13 and 10, are fixed by hand and must not exceed those in
// Player.
void AppendPlayer(Json& json, const Player& p) {
    json.Raw("{");
    Field(json, "slot", p.slot, true);
    Field(json, "character", p.character);
    Field(json, "form", p.form);
    Field(json, "coins", p.coins);
    Name(json, "items");
    json.IntArray(p.items, 10);
    Name(json, "trophies");
    json.ByteArray(p.trophies, 8);
    Field(json, "shielded", p.shielded);
    Field(json, "warpMode", p.warpMode);
    Field(json, "extraTurn", p.extraTurn);
    Field(json, "hasWon", p.hasWon);
    Field(json, "x", p.x);
    Field(json, "y", p.y);
    Field(json, "square", p.square);
    Field(json, "walkFrame", p.walkFrame);
    Field(json, "targetSquare", p.targetSquare);
    Name(json, "destinations");
    json.IntArray(p.destinations, 13);
    Field(json, "chosenDestination", p.chosenDestination);
    Name(json, "itemMenu");
    json.IntArray(p.itemMenu, 10);
    Field(json, "itemCursor", p.itemCursor);
    Field(json, "animTick", p.animTick);
    Field(json, "blinkTick", p.blinkTick);
    Field(json, "freeMove", p.freeMove);
    Field(json, "hopTimer", p.hopTimer);
    json.Raw("}");
}

// None of these keys is marked first, so the object must already hold a field. The order differs
// from FrameLine, which writes its own keys.
void AppendHappenings(Json& json, const Happenings& since) {
    Name(json, "sounds");
    AppendSounds(json, since.sounds);
    Name(json, "boxes");
    AppendBoxes(json, since.boxes);
    Name(json, "rng");
    json.IntArray(since.rng.data(), static_cast<int>(since.rng.size()));
}

}  // namespace

void AppendState(Json& json) {
    // The raw pieces open and close the inner objects, so each group's first field passes true
    // again.
    json.Raw("{\"game\": {");
    Field(json, "playerCount", playerCount, true);
    Field(json, "currentPlayer", currentPlayer);
    Field(json, "selecting", selecting);
    Name(json, "picks");
    json.IntArray(picks, 4);
    Field(json, "windowed", windowed);
    Field(json, "helpOpen", helpOpen);
    Field(json, "skipNextFocus", skipNextFocus);
    json.Raw("}, \"players\": [");
    // All four records are written whatever playerCount says, which keeps the shape of a line the
    // same from frame to frame.
    for (int i = 0; i < 4; ++i) {
        if (i)
            json.Raw(", ");
        AppendPlayer(json, players[i]);
    }
    json.Raw("], \"dice\": {\"values\": ");
    json.IntArray(dice.values, 3);
    json.Raw("}, \"duel\": {");
    Field(json, "face", duel.face, true);
    Field(json, "popupFrames", duel.popupFrames);
    json.Raw("}, \"characterSelect\": {");
    Field(json, "cursor", characterSelect.cursor, true);
    Field(json, "picksMade", characterSelect.picksMade);
    json.Raw("}, \"helpScreen\": {");
    Field(json, "page", helpScreen.page, true);
    json.Raw("}}");
}

std::string FrameLine(int frame, const Happenings& since, const DrawLog& draws) {
    Json json;
    // Room set aside at once, to spare repeated growth; a longer line still fits, as the string
    // grows.
    json.out.reserve(8192);
    json.Raw("{");
    Field(json, "frame", frame, true);
    Name(json, "rng");
    json.IntArray(since.rng.data(), static_cast<int>(since.rng.size()));
    Name(json, "sounds");
    AppendSounds(json, since.sounds);
    Name(json, "draws");
    AppendDraws(json, draws);
    Name(json, "boxes");
    AppendBoxes(json, since.boxes);
    Name(json, "state");
    AppendState(json);
    json.Raw("}");
    // A member is not moved on return by itself, so std::move spares a copy of the line.
    return std::move(json.out);
}

std::string EndLine(const char* how, const char* errorText, int frames, const Happenings& since) {
    Json json;
    json.Raw("{\"end\": ");
    json.String(how);
    // A null errorText leaves the key out altogether; an empty one is written as "".
    if (errorText) {
        Name(json, "errorText");
        json.String(errorText);
    }
    Field(json, "frames", frames);
    AppendHappenings(json, since);
    json.Raw("}");
    return std::move(json.out);
}

}  // namespace harness
