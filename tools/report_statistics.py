"""The statistics of orvale-report that no well-kept library offers, and the thin calls to those
that do: SciPy's signed-rank test, statsmodels' Holm adjustment. The Hodges-Lehmann estimate, its
signed-rank interval and the planning simulation are our own few lines."""
import math
import struct
import warnings

CONFIDENCE = 0.95
LEVEL = 0.05

def signed_rank_cdf(n):
    """P(T+ <= t) for t = 0..n(n+1)/2 under the null, without ties: counts of the subsets of the
    ranks 1..n by their sum."""
    import numpy as np
    counts = np.zeros(n * (n + 1) // 2 + 1)
    counts[0] = 1.0
    for rank in range(1, n + 1):
        counts[rank:] = counts[rank:] + counts[:-rank]
    return np.cumsum(counts) / 2.0 ** n


EXACT_UP_TO = 50
_cdf_cache = {}


def rank_sum_bound(n, level):
    """The largest c with P(T+ <= c) <= level / 2, or None when even c = 0 exceeds it (exact up
    to EXACT_UP_TO participants, then the normal approximation with continuity correction)."""
    if n <= EXACT_UP_TO:
        if n not in _cdf_cache:
            _cdf_cache[n] = signed_rank_cdf(n)
        below = [c for c, p in enumerate(_cdf_cache[n]) if p <= level / 2 + 1e-12]
        return below[-1] if below else None
    from scipy import stats
    m = n * (n + 1) / 2
    sd = math.sqrt(n * (n + 1) * (2 * n + 1) / 24)
    c = math.floor(m / 2 - 0.5 - stats.norm.isf(level / 2) * sd)
    return c if c >= 0 else None


def _ordered(f):
    bits = struct.unpack("<q", struct.pack("<d", f))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def _from_ordered(k):
    bits = k if k >= 0 else (-k) | (1 << 63)
    return struct.unpack("<d", struct.pack("<Q", bits & 0xFFFFFFFFFFFFFFFF))[0]


BRUTE_FORCE_PAIRS = 1 << 16


def walsh_sum(x, k, brute_force_pairs=BRUTE_FORCE_PAIRS):
    """The k-th smallest (from 1) of the sums x[i] + x[j], i <= j, of the sorted array x. Small
    samples list every sum; larger ones bisect on the value, counting the sums below it with one
    sorted search, in O(n log n) per step and at most 64 steps of the doubles' order."""
    import numpy as np
    n = len(x)
    if n * (n + 1) // 2 <= brute_force_pairs:
        sums = np.add.outer(x, x)[np.triu_indices(n)]
        return float(np.partition(sums, k - 1)[k - 1])
    index = np.arange(n)

    def at_most(v):
        return np.maximum(np.searchsorted(x, v - x, side="right") - index, 0)

    lo, hi = _ordered(2 * x[0]) - 1, _ordered(2 * x[-1])
    count_lo, count_hi = at_most(_from_ordered(lo)).sum(), at_most(_from_ordered(hi)).sum()
    while hi - lo > 1 and count_hi - count_lo > n:
        mid = (lo + hi) // 2
        count = at_most(_from_ordered(mid)).sum()
        if count >= k:
            hi, count_hi = mid, count
        else:
            lo, count_lo = mid, count
    v_lo, v_hi = _from_ordered(lo), _from_ordered(hi)
    first = np.maximum(np.searchsorted(x, v_lo - x, side="right"), index)
    last = np.searchsorted(x, v_hi - x, side="right")
    spans = np.maximum(last - first, 0)
    if spans.sum() > n:  # lo and hi are neighbours: every sum between them is the answer
        rows = np.nonzero(spans)[0]
        return float(np.max(x[rows] + x[last[rows] - 1]))
    starts = np.repeat(first, spans) + (np.arange(spans.sum()) - np.repeat(np.cumsum(spans) - spans, spans))
    between = np.sort(np.repeat(x, spans) + x[starts])
    return float(between[k - 1 - count_lo])


def hodges_lehmann(differences, confidence=CONFIDENCE):
    """The median of the Walsh averages (d[i] + d[j]) / 2, i <= j, and the interval between the
    (c+1)-th smallest and largest of them, c from the signed-rank distribution: the differences
    the test at level 1 - confidence would not reject. No interval when even the most extreme
    sum is not rare enough (fewer than 6 differences at 95 %)."""
    import numpy as np
    x = np.sort(np.asarray(differences, dtype=float))
    n = len(x)
    m = n * (n + 1) // 2
    if m % 2:
        estimate = walsh_sum(x, (m + 1) // 2) / 2
    else:
        estimate = (walsh_sum(x, m // 2) + walsh_sum(x, m // 2 + 1)) / 4
    c = rank_sum_bound(n, 1 - confidence)
    if c is None:
        return estimate, None, None
    return estimate, walsh_sum(x, c + 1) / 2, walsh_sum(x, m - c) / 2


def signed_rank_p(differences):
    """Two-sided p of Wilcoxon's signed-rank test: SciPy's exact distribution for up to 50
    participants without zero or tied differences, its normal approximation otherwise."""
    import numpy as np
    from scipy import stats
    d = np.asarray(differences, dtype=float)
    nonzero = d[d != 0]
    if len(nonzero) == 0:
        return 1.0
    exact = len(d) <= EXACT_UP_TO and len(nonzero) == len(d) and len(np.unique(np.abs(d))) == len(d)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = stats.wilcoxon(d, zero_method="wilcox", method="exact" if exact else "approx")
    return float(result.pvalue)


def holm(ps):
    from statsmodels.stats.multitest import multipletests
    return [float(p) for p in multipletests(ps, alpha=LEVEL, method="holm")[1]] if ps else []


POWER = 0.8
POWER_STUDIES = 400
POWER_SIZES = tuple(range(6, 21)) + (24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 256, 320, 400, 500)


def participants_needed(differences, diff, level, seed=1):
    """The fewest participants for which the signed-rank test at `level` finds a true difference
    `diff` in POWER of simulated studies, or None beyond the largest size tried. Each simulated
    participant's difference is diff plus one of the observed differences, centred on their
    median, plus a little normal noise (a smoothed bootstrap): the spread comes from the logs, the
    difference from the researcher, never from the data's own effect."""
    import numpy as np
    rng = np.random.default_rng(seed)
    d = np.asarray(differences, dtype=float)
    centred = d - np.median(d)
    spread = float(np.std(centred, ddof=1))
    bandwidth = 1.06 * spread * len(d) ** -0.2
    for n in POWER_SIZES:
        c = rank_sum_bound(n, level)
        if c is None:
            continue
        draws = diff + rng.choice(centred, size=(POWER_STUDIES, n)) + rng.normal(0, bandwidth, (POWER_STUDIES, n))
        ranks = np.argsort(np.argsort(np.abs(draws), axis=1), axis=1) + 1
        plus = np.where(draws > 0, ranks, 0).sum(axis=1)
        smaller = np.minimum(plus, n * (n + 1) // 2 - plus)
        if np.mean(smaller <= c) >= POWER:
            return n
    return None
