/*
 * JivWebSynthesizer: the image kernel of the line-scan emulator. It makes the lines of
 * an endless web: texture, material edges, defects, lighting and sensor noise.
 *
 * Model. Lines are numbered from 0 after reset(seed). For every line, in order, the
 * synthesizer
 *   - moves the two edges: each edge's inset from its side of the web (left: 0 ..
 *     leftEdgeLimit, right: 0 .. rightEdgeLimit pixels) follows a target inset drawn
 *     anew every 2048 lines, closing edgeElasticity / 20 of the distance per line, so
 *     the edges wander smoothly within their limits (a limit of 0 keeps the edge at
 *     the side of the web);
 *   - starts a defect with probability defectProbability: a picture drawn at random,
 *     placed at a random column with its whole width inside the material (16 pixels
 *     from the edges; a wider picture starts there and is cut off by the far edge),
 *     its first row on this line;
 * and renders it: the texture, every defect that covers the line alpha-composited over
 * it (so defects continue across frame borders), the background colour outside the
 * material and a band of borderWidth pixels of the border colour on the inner side of
 * each edge, then brightness: clamp(round(v x brightness) + n), n a rounded Gaussian of
 * standard deviation 1.5 taken from a fixed table at an offset hashed from the seed and
 * the line.
 *
 * Determinism. All random draws come from one generator seeded by reset(); each line
 * draws a fixed number of values plus two when a defect starts, and rendering draws
 * none, so the web depends on the seed and the settings only: not on the frame height,
 * the columns a frame shows, or on lines skipped (skip() moves the web on without
 * rendering it, as when a frame is lost).
 *
 * Thread safety: none; the emulator calls it under its lock.
 */
#ifndef JIVWEBSYNTHESIZER_H
#define JIVWEBSYNTHESIZER_H

#include "platform/plugins/jivemulator/jivdefectpicture.h"
#include "platform/core/jivmatrix.h"
#include <QList>
#include <deque>
#include <random>
#include <vector>

class JivTextureGenerator;

class JivWebSynthesizer
{
public:
    static constexpr int borderWidth = 3;
    static constexpr int defectEdgeDistance = 16;
    static constexpr int targetInterval = 2048;
    static constexpr int historySize = 4096;

    struct Settings
    {
        int webWidth = 2048;
        int leftEdgeLimit = 0;
        int rightEdgeLimit = 0;
        double edgeElasticity = 0.01;
        double defectProbability = 0.0;
        uchar background = 0;
        uchar border = 0;
        double brightness = 1.0;
    };

    // A defect laid onto the web: its first line, first web column and picture.
    struct PlacedDefect
    {
        qint64 line = 0;
        int column = 0;
        int picture = 0;
        int width = 0;
        int height = 0;
    };

    JivWebSynthesizer();
    ~JivWebSynthesizer();

    // Line 0, the edges half-way within their limits, no defects on the web.
    void reset(quint64 seed);
    // Applies from the next line on.
    void setSettings(const Settings& settings);
    const Settings& settings() const { return _settings; }
    void setPictures(const QList<JivDefectPicture>& pictures);
    const QList<JivDefectPicture>& pictures() const { return _pictures; }

    // Renders frame.rows() lines from the current line, web columns firstColumn ..
    // firstColumn + frame.columns() - 1, and moves on by as many lines. A null texture
    // gives a flat mid-grey material.
    void render(JivMatrix<uchar>& frame, int firstColumn, JivTextureGenerator* texture);
    void skip(int lines);

    qint64 line() const { return _line; }
    // The edge columns (first and last material column) of the last line made.
    int leftEdge() const;
    int rightEdge() const;
    // The most recent placements, oldest first (at most historySize).
    const std::deque<PlacedDefect>& placedDefects() const { return _history; }

private:
    struct Active
    {
        qint64 line;
        int column;
        int picture;
    };

    double uniform();
    void step();
    void composite(uchar* row, qint64 line, int firstColumn, int columns) const;
    void makeNoise(quint64 seed);
    qint64 noiseLength() const;
    void makeLut();

    Settings _settings;
    QList<JivDefectPicture> _pictures;
    std::mt19937_64 _random;
    quint64 _seed = 0;
    qint64 _line = 0;
    double _leftInset = 0;
    double _rightInset = 0;
    double _leftTarget = 0;
    double _rightTarget = 0;
    std::vector<Active> _active;
    std::deque<PlacedDefect> _history;
    std::vector<qint8> _noise;
    int _lut[256] = {};
};

#endif // JIVWEBSYNTHESIZER_H
