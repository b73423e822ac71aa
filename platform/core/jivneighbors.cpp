#include "platform/core/jivneighbors.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Jiv {

QList<QList<int>> findNeighbors(const QList<QPair<int, int>>& pairs)
{
    // Dense numbering of the indices that occur, then union-find over those numbers.
    std::vector<int> indices;
    indices.reserve(std::size_t(pairs.size()) * 2);
    for (const auto& p : pairs) {
        indices.push_back(p.first);
        indices.push_back(p.second);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const auto number = [&indices](int index) {
        return int(std::lower_bound(indices.begin(), indices.end(), index) - indices.begin());
    };

    std::vector<int> parent(indices.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](int n) {
        while (parent[std::size_t(n)] != n) {
            parent[std::size_t(n)] = parent[std::size_t(parent[std::size_t(n)])];
            n = parent[std::size_t(n)];
        }
        return n;
    };
    for (const auto& p : pairs) {
        const int a = root(number(p.first));
        const int b = root(number(p.second));
        // The smaller number stays the root: a group's root is its smallest index.
        if (a < b)
            parent[std::size_t(b)] = a;
        else if (b < a)
            parent[std::size_t(a)] = b;
    }

    // Walking the numbers in ascending order meets each group first at its smallest
    // index and appends members in ascending order.
    QList<QList<int>> groups;
    std::vector<int> groupOfRoot(indices.size(), -1);
    for (int n = 0; n < int(indices.size()); ++n) {
        const int r = root(n);
        int& g = groupOfRoot[std::size_t(r)];
        if (g < 0) {
            g = int(groups.size());
            groups.append(QList<int>());
        }
        groups[g].append(indices[std::size_t(n)]);
    }
    return groups;
}

} // namespace Jiv
