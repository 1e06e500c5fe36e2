#!/usr/bin/env python3
"""Writes the byte codes of the imaging system's 112 built-in marker shapes.

Run from the repository's root: python3 imaging/tools/markershapes.py
It prints the body of the shape table (the arrays between the clang-format
markers of imaging/markershapes.cpp). Shape units: +-64 is half the marker
size, x to the right, y downward on the output.
"""
import math
L,G,EO,EF,PO,PF=1,2,3,4,5,6
def r(v): 
    v=int(round(v)); assert -64<=v<=64, v; return v
def pts(ps): return [(r(x),r(y)) for x,y in ps]
def poly(ps): return (L,pts(ps))
def gon(ps): return (G,pts(ps))
def ell(a=64,b=None,cx=0,cy=0):
    b=a if b is None else b
    return [(cx-a,cy-b),(cx+a,cy+b)]
def eo(*a,**k): return (EO,pts(ell(*a,**k)))
def ef(*a,**k): return (EF,pts(ell(*a,**k)))
def pie(kind,start,end,a=64,cx=0,cy=0): return (kind,pts(ell(a,None,cx,cy)+[start,end]))
def circ(n,rad=64,start=-90,cx=0,cy=0):
    return [(cx+rad*math.cos(math.radians(start+360*i/n)),cy+rad*math.sin(math.radians(start+360*i/n))) for i in range(n)]
def star(n,outer,inner,start=-90):
    ps=[]
    for i in range(2*n):
        rad=outer if i%2==0 else inner
        a=math.radians(start+180*i/n)
        ps.append((rad*math.cos(a),rad*math.sin(a)))
    return ps
def rot(ps,deg):
    a=math.radians(deg); c,s=math.cos(a),math.sin(a)
    return [(x*c-y*s,x*s+y*c) for x,y in ps]
S={}
# written out
S[0]=[poly([(0,-64),(0,64)]),poly([(-64,0),(64,0)])]
def cross(t): return [(-t,-64),(t,-64),(t,-t),(64,-t),(64,t),(t,t),(t,64),(-t,64),(-t,t),(-64,t),(-64,-t),(-t,-t)]
S[1]=[gon(cross(6))]; S[2]=[gon(cross(16))]
dia=[(0,-64),(64,0),(0,64),(-64,0),(0,-64)]
S[3]=[poly(dia)]
S[4]=[gon(dia+[(0,-52),(-52,0),(0,52),(52,0),(0,-52)])]
S[5]=[gon(dia+[(0,-32),(-32,0),(0,32),(32,0),(0,-32)])]
S[6]=[gon([(0,-64),(64,0),(0,64),(-64,0)])]
sq=[(-64,-64),(64,-64),(64,64),(-64,64),(-64,-64)]
S[7]=[poly(sq)]
S[8]=[gon(sq+[(-56,-56),(-56,56),(56,56),(56,-56),(-56,-56)])]
S[9]=[gon(sq+[(-32,-32),(-32,32),(32,32),(32,-32),(-32,-32)])]
S[10]=[gon([(-64,-64),(64,-64),(64,64),(-64,64)])]
S[11]=[eo()]; S[12]=[ef()]
S[13]=[poly([(0,-55),(63,55),(-63,55),(0,-55)])]
S[14]=[gon([(0,-55),(64,55),(-64,55),(0,-55),(0,-41),(-50,47),(50,47),(0,-41)])]
S[15]=[gon([(0,-55),(63,55),(-63,55),(0,-55)])]
S[28]=[poly([(-64,-64),(64,64)]),poly([(64,-64),(-64,64)])]
st5=[(0,-64),(14,-21),(61,-21),(23,7),(38,51),(0,24),(-38,51),(-23,7),(-61,-21),(-14,-21),(0,-64)]
S[31]=[poly(st5)]
S[64]=[poly([(-20,-20),(0,-64),(20,-20)]),poly([(0,-64),(0,32)]),poly([(-30,64),(-30,0),(30,64),(30,0)])]
S[76]=[pie(PO,(0,-64),(0,64)),pie(PF,(0,64),(0,-64))]
# 16-27 triangles: down, right, left, then narrow up; outline, ring, filled
def tri_forms(deg, outer=[(0,-55),(63,55),(-63,55)], inner=[(0,-41),(-50,47),(50,47)]):
    o=rot(outer,deg); i=rot(inner,deg)
    return [[poly(o+[o[0]])],[gon(o+[o[0]]+i+[i[0]])],[gon(o+[o[0]])]]
k=16
for deg in (180,90,270):
    for f in tri_forms(deg): S[k]=f; k+=1
narrow=[(0,-64),(32,64),(-32,64)]; ninner=[(0,-40),(-20,52),(20,52)]
for f in tri_forms(0,narrow,ninner): S[k]=f; k+=1
assert k==28
S[29]=[gon(rot(cross(6),45))]
S[30]=[gon([(x*0.72,y*0.72) for x,y in rot(cross(16),45)])]
pent=circ(5)
S[32]=[poly([pent[i%5] for i in (0,2,4,1,3,0)])]
S[33]=[gon(st5[:-1])]
s6=star(6,64,37); S[34]=[poly(s6+[s6[0]])]; S[35]=[gon(s6)]
t1=circ(3); t2=circ(3,start=90)
S[36]=[poly(t1+[t1[0]]),poly(t2+[t2[0]])]
s8=star(8,64,30); S[37]=[poly(s8+[s8[0]])]; S[38]=[gon(s8)]
plus=[poly([(0,-64),(0,64)]),poly([(-64,0),(64,0)])]
ex=[poly([(-64,-64),(64,64)]),poly([(64,-64),(-64,64)])]
exs=[poly([(-45,-45),(45,45)]),poly([(45,-45),(-45,45)])]
sqo=poly(sq)
S[39]=[sqo]+plus
S[40]=[sqo]+ex
S[41]=[eo()]+plus
S[42]=[eo()]+exs
S[43]=plus+exs
S[44]=[gon([(-64,-64),(0,-64),(0,0),(-64,0)]),gon([(0,0),(64,0),(64,64),(0,64)]),sqo]
S[45]=[pie(PF,(-64,0),(0,-64)),pie(PF,(64,0),(0,64)),eo()]
S[46]=[eo(40)]+plus
S[47]=[gon(sq+[(-56,-56),(-56,56),(56,56),(56,-56),(-56,-56)])]+[poly([(0,-56),(0,56)]),poly([(-56,0),(56,0)])]
S[48]=[sqo,eo(48)]
S[49]=[eo(),poly([(-45,-45),(45,-45),(45,45),(-45,45),(-45,-45)])]
S[50]=[gon([(0,-64),(64,-64),(64,0),(0,0)]),sqo]
# 51-59 half-filled triangles, squares, narrow diamonds
up=[(0,-55),(63,55),(-63,55)]
S[51]=[gon([(0,-55),(0,55),(-63,55)]),poly(up+[up[0]])]
S[52]=[gon([(0,-55),(63,55),(0,55)]),poly(up+[up[0]])]
S[53]=[gon([(-32,0),(32,0),(63,55),(-63,55)]),poly(up+[up[0]])]
S[54]=[gon([(-64,-64),(0,-64),(0,64),(-64,64)]),sqo]
S[55]=[gon([(0,-64),(64,-64),(64,64),(0,64)]),sqo]
S[56]=[gon([(-64,-64),(64,-64),(64,0),(-64,0)]),sqo]
S[57]=[gon([(-64,0),(64,0),(64,64),(-64,64)]),sqo]
nd=[(0,-64),(32,0),(0,64),(-32,0),(0,-64)]
S[58]=[gon([(0,-64),(0,64),(-32,0)]),poly(nd)]
S[59]=[gon([(0,-64),(32,0),(0,64)]),poly(nd)]
# 60-71 arrows
arrow=[poly([(-24,-24),(0,-64),(24,-24)]),poly([(0,-64),(0,64)])]
def rarrow(deg): return [(c,pts(rot(p,deg))) for c,p in arrow]
S[60]=rarrow(0); S[61]=rarrow(180); S[62]=rarrow(90); S[63]=rarrow(270)
farrow=[gon([(0,-64),(28,-20),(8,-20),(8,64),(-8,64),(-8,-20),(-28,-20)])]
def rfarrow(deg): return [(c,pts(rot(p,deg))) for c,p in farrow]
S[65]=rfarrow(0); S[66]=rfarrow(180); S[67]=rfarrow(90); S[68]=rfarrow(270)
N=poly([(-30,64),(-30,0),(30,64),(30,0)])
S[69]=[gon([(0,-64),(20,-28),(6,-28),(6,32),(-6,32),(-6,-28),(-20,-28)]),N]
oa=[(0,-64),(28,-20),(8,-20),(8,64),(-8,64),(-8,-20),(-28,-20),(0,-64)]
S[70]=[poly(oa)]
oan=[(0,-64),(20,-28),(6,-28),(6,32),(-6,32),(-6,-28),(-20,-28),(0,-64)]
S[71]=[poly(oan),N]
# 72-75 small circles on a stem
S[72]=[eo(24,cy=-40),poly([(0,-16),(0,64)])]
S[73]=[ef(24,cy=-40),poly([(0,-16),(0,64)])]
S[74]=[eo(24,cy=40),poly([(0,16),(0,-64)])]
S[75]=[ef(24,cy=40),poly([(0,16),(0,-64)])]
# 77-81 half-filled circles and crescents
S[77]=[pie(PF,(0,64),(0,-64)),eo()]     # from the ray down to the ray up: the left half
S[78]=[pie(PF,(-64,0),(64,0)),eo()]
S[79]=[pie(PF,(64,0),(-64,0)),eo()]
def crescent(flip):
    outer=[(64*math.cos(math.radians(a)),64*math.sin(math.radians(a))) for a in range(90,271,15)]
    inner=[(-64*math.cos(math.radians(a))*0.45,64*math.sin(math.radians(a))) for a in range(270,89,-15)]
    ps=outer+inner
    if flip: ps=[(-x,y) for x,y in ps]
    return [gon(ps)]
S[80]=crescent(False); S[81]=crescent(True)
# 82-107 circles with rays: outline, filled, half-filled
def rays(angles):
    return [poly([(32*math.cos(math.radians(a)),32*math.sin(math.radians(a))),(64*math.cos(math.radians(a)),64*math.sin(math.radians(a)))]) for a in angles]
sets=[[0,180],[90,270],[45,225],[135,315],[0,90,180,270],[45,135,225,315],[0,60,120,180,240,300],[30,90,150,210,270,330],[0,45,90,135,180,225,270,315]]
k=82
for angles in sets:
    for form in ('o','f','h'):
        if k>107: break
        if form=='o': body=[eo(32)]
        elif form=='f': body=[ef(32)]
        else: body=[pie(PF,(0,32),(0,-32),32),eo(32)]
        S[k]=body+rays(angles); k+=1
assert k==108,k
# 108-111 half-filled squares and octagons
S[108]=[gon([(-64,-64),(64,-64),(-64,64)]),sqo]
S[109]=[gon([(64,-64),(64,64),(-64,64)]),sqo]
oc=circ(8,64,-67.5)
ocp=poly(oc+[oc[0]])
S[110]=[gon([p for p in oc if p[0]<=0.1]),ocp]
S[111]=[gon([p for p in oc if p[1]<=0.1]),ocp]
assert sorted(S)==list(range(112)), [i for i in range(112) if i not in S]
out=[]
for i in range(112):
    b=[]
    for cmd,ps in S[i]:
        assert cmd in (3,4) and len(ps)==2 or cmd in (5,6) and len(ps)==4 or cmd in (1,2)
        b+= [cmd,len(ps)]+[v for p in ps for v in p]
    b.append(0)
    out.append(b)
for i,b in enumerate(out):
    print("constexpr signed char kShape%d[] = {%s};" % (i, ", ".join(str(v) for v in b)))
print("constexpr const signed char *kShapes[kMarkerShapes] = {")
print(",\n".join("    kShape%d"%i for i in range(112)) + ",\n};")
