#include "vouchers/calc.h"

#include <string>

namespace kesh::vouchers {

namespace {

// trunc(num / den + 1/2) for den > 0, exact: the rounding of Round2 (halves go up).
int64_t RoundHalfUp(int64_t num, int64_t den) { return (2 * num + den) / (2 * den); }

bool Rated(const ConceptSet& set, int n) { return set.at(n).rate > 0; }

// S(kind, from..to): the included concepts; 1, 11 and 12 always count, 2..10 only in the
// verification group and, by kind, 0 any, 1 rated only, 2 unrated only.
Amount Sum(const ConceptSet& set, const VoucherLines& lines, int kind, int from, int to) {
    Amount s;
    for (int n = from; n <= to; ++n) {
        const VoucherLine& l = lines[std::size_t(n - 1)];
        if (!l.included) continue;
        if (n >= 2 && n <= 10) {
            if (!set.at(n).group) continue;
            if (kind == 1 && !Rated(set, n)) continue;
            if (kind == 2 && Rated(set, n)) continue;
        }
        s += l.importe;
    }
    return s;
}

VoucherLine& Row(VoucherLines& lines, int n) { return lines[std::size_t(n - 1)]; }

// Each included rated concept 2..11 of the group (inGroup) or outside it gets its
// percentage of `base`.
void Percentages(const ConceptSet& set, VoucherLines& lines, bool inGroup, Amount base) {
    for (int n = 2; n <= 11; ++n) {
        VoucherLine& l = Row(lines, n);
        if (l.included && Rated(set, n) && set.at(n).group == inGroup) l.importe = PercentOf(base, set.at(n).rate);
    }
}

void CalculateFromTotal(const ConceptSet& set, VoucherLines& lines) {
    const Amount total = Row(lines, kTotal).importe;
    const Amount b = Sum(set, lines, 2, 2, 11);
    int rates = 0;
    for (int n = 2; n <= 11; ++n)
        if (Row(lines, n).included) rates += set.at(n).rate;
    VoucherLine& neto = Row(lines, kNetoGravado);
    if (neto.included) neto.importe = NetOf(total - b, rates);
    for (int n = 2; n <= 11; ++n) {
        VoucherLine& l = Row(lines, n);
        if (l.included && Rated(set, n))
            l.importe = PercentOf(set.at(n).group ? neto.importe : total, set.at(n).rate);
    }
    const Amount diff = total - Sum(set, lines, 0, 1, 11);
    if (diff.isZero()) return;
    // The largest rated amount takes the rounding; the one it displaced is the runner-up.
    int largest = 0, runnerUp = 0;
    Amount largestAmount;
    for (int n = 2; n <= 11; ++n) {
        const VoucherLine& l = Row(lines, n);
        if (!l.included || !Rated(set, n)) continue;
        if (l.importe > largestAmount) {
            if (largest != 0) runnerUp = largest;
            largest = n;
            largestAmount = l.importe;
        }
    }
    if (largest == 0) return;
    if (runnerUp != 0 && diff > Amount::fromCents(50)) {
        // Halves in centavos: the odd centavo stays with the largest, so nothing is lost.
        const Amount half = Amount::fromCents(diff.cents() / 2);
        Row(lines, runnerUp).importe += half;
        Row(lines, largest).importe += diff - half;
    } else {
        Row(lines, largest).importe += diff;
    }
}

void CalculateFromNeto(const ConceptSet& set, VoucherLines& lines) {
    Percentages(set, lines, true, Row(lines, kNetoGravado).importe);
    const Amount total = Sum(set, lines, 0, 1, 11);
    VoucherLine& t = Row(lines, kTotal);
    if (t.included) t.importe = total;
    Percentages(set, lines, false, total);
}

}  // namespace

Amount NetOf(Amount gross, int rate) {
    return Amount::fromCents(RoundHalfUp(gross.cents() * 10000, 10000 + rate));
}

Amount PercentOf(Amount base, int rate) {
    return Amount::fromCents(RoundHalfUp(base.cents() * rate, 10000));
}

bool MakeAmountsPositive(VoucherLines& lines) {
    bool any = false;
    for (VoucherLine& l : lines)
        if (l.included && l.importe < Amount()) {
            l.importe = -l.importe;
            any = true;
        }
    return any;
}

void CalculateAmounts(int mode, const ConceptSet& set, VoucherLines& lines) {
    for (VoucherLine& l : lines)
        if (!l.included) {
            l.code.clear();
            l.importe = Amount();
        }
    if (mode == 0)
        CalculateFromTotal(set, lines);
    else if (mode == 1)
        CalculateFromNeto(set, lines);
}

bool AmountEditable(int mode, const ConceptSet& set, int number) {
    if (mode == 2) return true;
    if (number == kTotal) return mode == 0;
    if (number == kNetoGravado) return mode == 1;
    return !Rated(set, number);
}

void CentKey(int mode, CentField field, bool up, VoucherLines& lines) {
    const Amount step = Amount::fromCents(up ? 1 : -1);
    VoucherLine& total = Row(lines, kTotal);
    VoucherLine& neto = Row(lines, kNetoGravado);
    VoucherLine& second = Row(lines, 2);
    if (field == CentField::Total) {
        second.importe -= step;
        if (mode == 0) neto.importe += step;
        if (mode == 2) total.importe -= step;
    } else {
        total.importe += step;
        if (mode == 1) neto.importe += step;
        if (mode == 2) second.importe -= step;
    }
}

std::string VoucherDescription(int clase, const std::string& letra, int64_t numero,
                               const std::string& partyName) {
    std::string n = std::to_string(numero < 0 ? 0 : numero);
    if (n.size() < 8) n.insert(0, 8 - n.size(), '0');
    return TypePrefix(clase) + letra + n + " " + partyName;
}

}  // namespace kesh::vouchers
